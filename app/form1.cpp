// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/form1.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFont>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSocketNotifier>
#include <QTimer>

#include <cstring>
#include <thread>

#include "app/form_layout.h"
#include "app/isolated_fields.h"
#include "app/window_icon.h"
#include "platform/os_version.h"

namespace app {
namespace {

QRect PixelGeometry(const ControlLayout& layout) {
    return QRect(TwipsToPixels(layout.left), TwipsToPixels(layout.top), TwipsToPixels(layout.width),
                 TwipsToPixels(layout.height));
}

// The family a control asks for: the layout's, or where this system lacks it (no Linux has "MS
// Sans Serif") the window's own, chosen once. Asked for a missing family, the toolkit would
// search the font library's fallbacks for it.
QString InstalledFamily(const char* family) {
    static const QStringList installed = QFontDatabase::families();
    const QString wanted = QString::fromLatin1(family);
    return installed.contains(wanted) ? wanted : QString::fromLatin1(kWindowFont.family);
}

QFont FontOf(const ControlFont& font) {
    QFont chosen(InstalledFamily(font.family));
    chosen.setPointSizeF(font.pointSize);
    chosen.setBold(font.bold);
    return chosen;
}

QWidget* CreateControl(const ControlLayout& layout, QWidget* parent) {
    const QString text = QString::fromLatin1(layout.text);
    QWidget* widget = nullptr;
    switch (layout.kind) {
        case ControlKind::Label: {
            auto* label = new QLabel(text, parent);
            label->setAlignment(layout.centred ? Qt::AlignHCenter | Qt::AlignTop
                                               : Qt::AlignLeft | Qt::AlignTop);
            widget = label;
            break;
        }
        case ControlKind::LineEdit:
            widget = new QLineEdit(text, parent);
            break;
        case ControlKind::MultiLineEdit: {
            auto* edit = new QPlainTextEdit(text, parent);
            // Tab moves on through the focus order, as in every other box, instead of typing.
            edit->setTabChangesFocus(true);
            edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            widget = edit;
            break;
        }
        case ControlKind::PushButton:
            widget = new QPushButton(text, parent);
            break;
    }
    widget->setObjectName(QString::fromLatin1(layout.name));
    widget->setGeometry(PixelGeometry(layout));
    if (layout.font.family != nullptr) {
        widget->setFont(FontOf(layout.font));
    }
    return widget;
}

QString FromUtf8(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// A multi-line box shows a "\r\n" line end as one line break.
QString Displayed(std::string_view utf8) {
    QString text = FromUtf8(utf8);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

std::string ToUtf8(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString ShownText(const QWidget* box) {
    if (const auto* line = qobject_cast<const QLineEdit*>(box)) {
        return line->text();
    }
    return qobject_cast<const QPlainTextEdit*>(box)->toPlainText();
}

}  // namespace

Form1::Form1(aspi::Layer& layer, aspi::DebugTrace& trace, aspi::AbandonedCommands& abandoned,
             aspi::CommandTimings timings)
    : m_services{layer, *this, trace, abandoned, timings, &platform::GetVersionExA} {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    setWindowIcon(WindowIcon());
    resize(TwipsToPixels(kClientWidthTwips), TwipsToPixels(kClientHeightTwips));
    setFont(FontOf(kWindowFont));

    for (const ControlLayout& layout : kControls) {
        QWidget* control = CreateControl(layout, this);
        if (std::strncmp(layout.name, "Text", 4) == 0) {
            m_boxes[static_cast<std::size_t>(layout.name[4] - '1')] = control;
        } else if (layout.kind == ControlKind::PushButton) {
            m_command1 = qobject_cast<QPushButton*>(control);
        }
    }
    for (const BoxName& named : kBoxNames) {
        auto* box = findChild<QWidget*>(QString::fromLatin1(named.box));
        if (named.label == nullptr) {
            box->setAccessibleName(QString::fromLatin1(named.name));
            continue;
        }
        auto* label = findChild<QLabel*>(QString::fromLatin1(named.label));
        box->setAccessibleName(label->text());
        // The label's relation to its box, which screen readers also announce.
        label->setBuddy(box);
    }
    // Return and Enter press the only button, wherever the focus is but in a multi-line box,
    // where they type a line break.
    m_command1->setDefault(true);
    m_command1->setAutoDefault(true);

    QWidget* previous = nullptr;
    for (const char* name : kFocusOrder) {
        auto* next = findChild<QWidget*>(QString::fromLatin1(name));
        if (previous != nullptr) {
            setTabOrder(previous, next);
        }
        previous = next;
    }
    m_command1->setFocus();

    connect(m_command1, &QPushButton::clicked, this, &Form1::Command1_Click);
}

void Form1::SetText(Box box, std::string_view utf8) {
    const std::string_view kept = UpToFirstNul(utf8);
    const auto index = static_cast<std::size_t>(box) - 1;
    m_written[index] = std::string(kept);
    const std::string shown = IsolatedFields(kept);
    if (auto* line = qobject_cast<QLineEdit*>(BoxWidget(box))) {
        line->setText(FromUtf8(shown));
        // A text longer than its box shows from its start, not scrolled to its end.
        line->setCursorPosition(0);
    } else if (auto* edit = qobject_cast<QPlainTextEdit*>(BoxWidget(box))) {
        edit->setPlainText(Displayed(shown));
    }
    m_shownAfterWrite[index] = ShownText(BoxWidget(box));
}

std::string Form1::GetText(Box box) const {
    const auto index = static_cast<std::size_t>(box) - 1;
    QString shown = ShownText(BoxWidget(box));
    if (shown == m_shownAfterWrite[index]) {
        return m_written[index];
    }
    if (qobject_cast<const QPlainTextEdit*>(BoxWidget(box)) != nullptr) {
        shown.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    }
    return ToUtf8(shown);
}

bool Form1::PollWakeReady() {
    if (m_pollWakeNotifier == nullptr && !m_pollWake) {
        m_pollWake = std::make_unique<platform::WakeTimer>();
        if (m_pollWake->Descriptor() >= 0) {
            m_pollWakeNotifier =
                new QSocketNotifier(m_pollWake->Descriptor(), QSocketNotifier::Read, this);
            connect(m_pollWakeNotifier, &QSocketNotifier::activated, this, [this] {
                m_pollWake->Acknowledge();
                // A wake-up outside every poll: the last one has ended.
                if (m_pollsRunning == 0) {
                    m_pollWake->Stop();
                }
            });
        }
    }
    return m_pollWakeNotifier != nullptr;
}

void Form1::ProcessPendingEvents(std::chrono::microseconds atMost) {
    if (!PollWakeReady()) {
        // No timer to wake the loop: the events there are, then the step asleep.
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(atMost);
        return;
    }
    // The timer keeps running from one step to the next, so a poll whose step no longer grows
    // sets nothing; the first wake-up after the last poll stops it.
    m_pollWake->Every(atMost);
    ++m_pollsRunning;
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    --m_pollsRunning;
}

bool Form1::WaitForEvent(platform::EventHandle event, std::chrono::milliseconds limit) {
    const auto signalled = [event] {
        return platform::WaitForSingleObject(event, 0) == platform::WAIT_OBJECT_0;
    };
    if (signalled()) {
        return true;
    }
    // Either wakes the event loop: the event's signal, or the end of the limit. The loop is run
    // by hand, not as a nested QEventLoop, which would return at once once the application is
    // quitting (its window closed during an earlier poll) and turn this wait into a spin.
    QSocketNotifier notifier(static_cast<qintptr>(event), QSocketNotifier::Read);
    QTimer limitPassed;
    limitPassed.setSingleShot(true);
    limitPassed.setTimerType(Qt::PreciseTimer);
    limitPassed.start(limit);
    while (!signalled() && limitPassed.isActive()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                        QEventLoop::WaitForMoreEvents);
    }
    return signalled();
}

void Form1::CentreOnScreen() {
    const QScreen* shown = screen();
    if (shown == nullptr) {
        return;
    }
    QRect frame = frameGeometry();
    frame.moveCenter(shown->availableGeometry().center());
    move(frame.topLeft());
}

void Form1::keyPressEvent(QKeyEvent* event) {
    // A line edit passes Return and Enter on to its window, as a dialog's do.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_command1->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Form1::Command1_Click() {
    m_lastRunEnd = RunReadSequence(m_services, *this, m_location);
}

}  // namespace app
