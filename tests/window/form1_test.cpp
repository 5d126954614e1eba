// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <chrono>
#include <ctime>
#include <thread>

#include <gtest/gtest.h>

#include "app/form1.h"
#include "app/form_layout.h"
#include "platform/event.h"
#include "tests/support/fake_layer.h"
#include "wire/block_fields.h"

namespace {

using app::Box;
using testing_support::FakeLayer;

// Runs the real Form1 against a fake layer and checks its controls, focus order, text handling,
// icon and the sequence behind Command1. Each test builds its own Window, so layer settings and
// box texts do not carry over, while the one QApplication is shared by them all. Tests that run
// the sequence set up the layer first and then click, and the click returns when the sequence has
// ended, so boxes and recorded calls can be read straight after it. Controls are found by object
// name, and KindOf and TextOf let one table describe widgets of different classes.
struct Window {
    FakeLayer layer;
    aspi::NullTrace trace;
    aspi::AbandonedCommands abandoned;
    // Declared last: it is built from the three members above, which therefore exist before it and
    // are destroyed after it.
    app::Form1 form{layer, trace, abandoned};
};

class WindowTest : public testing::Test {
  protected:
    // Qt needs the application object before the first widget is made. It keeps references to argc
    // and argv, so these are static too and last as long as it does.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "window_tests";
        static char* argv[] = {name, nullptr};
        static QApplication application(argc, argv);
    }
};

// A class that is none of the four gives "other", which matches no kind in the table and so fails
// the comparison there.
QString KindOf(const QWidget* widget) {
    if (qobject_cast<const QLabel*>(widget))
        return "label";
    if (qobject_cast<const QLineEdit*>(widget))
        return "line";
    if (qobject_cast<const QPlainTextEdit*>(widget))
        return "multi";
    if (qobject_cast<const QPushButton*>(widget))
        return "button";
    return "other";
}

// The widget must be of one of the four kinds KindOf names, because the result of the last cast is
// used without a null test. A multi-line box gives its lines separated by a bare \n, whatever line
// ends were written to it.
QString TextOf(const QWidget* widget) {
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return line->text();
    if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
        return edit->toPlainText();
    return qobject_cast<const QPushButton*>(widget)->text();
}

TEST_F(WindowTest, EveryControlHasItsKindTextGeometryFontAndAlignment) {
    Window window;
    EXPECT_EQ(window.form.windowTitle(), "Form1");
    EXPECT_EQ(window.form.size(), QSize(650, 585));
    struct Case {
        const char* name;
        const char* kind;
        const char* text;
        QRect pixels;
        const char* family;  // nullptr: the window's default
        // Compared only when a family is given; the rows with nullptr carry 0 here as a filler.
        double pointSize;
        bool bold;
        bool centred;
    };
    const Case cases[] = {
        {"Label9", "label", "Orlenby", {8, 8, 633, 25}, "MS Sans Serif", 13.2, true, true},
        {"Label10", "label", "System Info", {16, 48, 81, 17}, "MS Sans Serif", 9.6, false, false},
        {"Label2",
         "label",
         "Device Inquiry Info",
         {312, 48, 129, 17},
         "MS Sans Serif",
         9.6,
         false,
         false},
        {"Label1", "label", "Device Location:", {16, 80, 95, 15}, nullptr, 0, false, false},
        {"Text1", "line", "Text1", {112, 79, 161, 19}, nullptr, 0, false, false},
        {"Label3", "label", "O/S version:", {16, 104, 86, 15}, nullptr, 0, false, false},
        {"Text3", "line", "Text3", {112, 104, 161, 19}, nullptr, 0, false, false},
        {"Label4", "label", "ASPI detected?", {16, 128, 87, 15}, nullptr, 0, false, false},
        {"Text4", "line", "Text4", {112, 128, 161, 19}, nullptr, 0, false, false},
        {"Label5", "label", "Vendor Info:", {312, 80, 73, 17}, nullptr, 0, false, false},
        {"Text5", "line", "Text5", {392, 79, 241, 19}, nullptr, 0, false, false},
        {"Label6", "label", "Product Info:", {312, 104, 73, 17}, nullptr, 0, false, false},
        {"Text6", "line", "Text6", {392, 104, 241, 19}, nullptr, 0, false, false},
        {"Label7", "label", "Revision:", {312, 128, 73, 17}, nullptr, 0, false, false},
        {"Text7", "line", "Text7", {392, 128, 241, 19}, nullptr, 0, false, false},
        {"Label8", "label", "Removable?", {312, 152, 73, 17}, nullptr, 0, false, false},
        {"Text8", "line", "Text8", {392, 152, 241, 19}, nullptr, 0, false, false},
        {"Command1",
         "button",
         "Read TOC and CD-TEXT Information",
         {16, 160, 257, 17},
         nullptr,
         0,
         false,
         false},
        {"Text2", "multi", "Text2", {16, 184, 617, 41}, nullptr, 0, false, false},
        {"Text9", "multi", "Text9", {16, 240, 617, 329}, nullptr, 0, false, false},
    };
    // A control added to the layout without a row here fails at this point, instead of going
    // unchecked.
    ASSERT_EQ(std::size(cases), app::kControls.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto* widget = window.form.findChild<QWidget*>(c.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(KindOf(widget), c.kind);
        EXPECT_EQ(TextOf(widget), c.text);
        EXPECT_EQ(widget->geometry(), c.pixels);
        if (c.family != nullptr) {
            // A family this system lacks gives way to the window's own.
            const QString family = QFontDatabase::families().contains(c.family)
                                       ? QString(c.family)
                                       : QString(app::kWindowFont.family);
            EXPECT_EQ(widget->font().family(), family);
            EXPECT_DOUBLE_EQ(widget->font().pointSizeF(), c.pointSize);
        } else {
            // The whole font is compared, size included, so a control without a family of its own
            // must follow the form in everything.
            EXPECT_EQ(widget->font(), window.form.font());
        }
        EXPECT_EQ(widget->font().bold(), c.bold);
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            // Only the horizontal centring bit is looked at; the vertical alignment does not
            // matter to this check.
            EXPECT_EQ((label->alignment() & Qt::AlignHCenter) != 0, c.centred);
        }
        if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget)) {
            EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::WidgetWidth);
            EXPECT_EQ(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            EXPECT_EQ(edit->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
            EXPECT_FALSE(edit->isReadOnly());
        }
        if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
            EXPECT_FALSE(line->isReadOnly());
        }
    }
}

TEST_F(WindowTest, FocusMovesInItsOrder) {
    Window window;
    std::vector<QString> order;
    QWidget* widget = window.form.findChild<QWidget*>("Command1");
    // The chain is a ring, so the number of steps bounds the walk. Each pass records the name
    // first and then moves on, which makes the last move unused.
    for (std::size_t i = 0; i < app::kFocusOrder.size(); ++i) {
        order.push_back(widget->objectName());
        widget = widget->nextInFocusChain();
        // Widgets that take no focus, or have no object name, also sit in Qt's chain and are no
        // stops of the form's own order.
        while (widget->focusPolicy() == Qt::NoFocus || widget->objectName().isEmpty()) {
            widget = widget->nextInFocusChain();
        }
    }
    EXPECT_EQ(order, (std::vector<QString>{"Command1", "Text1", "Text3", "Text4", "Text2", "Text5",
                                           "Text6", "Text7", "Text8", "Text9"}));
}

TEST_F(WindowTest, ABoxKeepsItsTextUpToTheFirstNulAndReadsBackWhatWasWritten) {
    Window window;
    struct Case {
        const char* name;
        Box box;
        // The rows with a NUL pass an explicit length: "AB\0CD" is 5 bytes, and without the 5 the
        // test would write just "AB".
        std::string written;
        std::string readBack;
        // What the widget itself holds, which can differ from readBack: CR LF and a lone CR both
        // become \n, and the no-break space comes out as a plain space. The widget's text alone
        // could therefore not give the written bytes back.
        QString shown;
    };
    const Case cases[] = {
        {"NUL in a line", Box::Text5, std::string("AB\0CD", 5), "AB", "AB"},
        {"NUL first", Box::Text6, std::string("\0CD", 3), "", ""},
        {"UTF-8", Box::Text1, "Caf\u00e9 \u591c", "Caf\u00e9 \u591c",
         QString::fromUtf8("Caf\u00e9 \u591c")},
        {"a listing with a no-break space, a lone CR and a line break in a title", Box::Text9,
         "Album name: A\u00a0B\r\nArtist name: \r\n1) lone\rCR\r\n2) in\r\nside\r\n",
         "Album name: A\u00a0B\r\nArtist name: \r\n1) lone\rCR\r\n2) in\r\nside\r\n",
         QString::fromUtf8("Album name: A B\nArtist name: \n1) lone\nCR\n2) in\nside\n")},
        {"CR LF lines in a multi-line box", Box::Text9, "a\r\nb\r\n", "a\r\nb\r\n", "a\nb\n"},
        {"NUL in a multi-line box", Box::Text2, std::string("TOC:\0 1", 7), "TOC:", "TOC:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.form.SetText(c.box, c.written);
        EXPECT_EQ(window.form.GetText(c.box), c.readBack);
        // The value of a Box is the number in its control's name, so Box::Text9 leads to "Text9".
        const QString name = QString("Text%1").arg(static_cast<int>(c.box));
        EXPECT_EQ(TextOf(window.form.findChild<QWidget*>(name)), c.shown);
    }
}

TEST_F(WindowTest, TypedTextIsReadBack) {
    Window window;
    // An earlier text is written first, so that a GetText that still returned it after the edit
    // would be caught. The edit goes to the widget directly, past SetText, and its \n must come
    // back as CR LF.
    window.form.SetText(Box::Text9, "a\r\n");
    window.form.findChild<QPlainTextEdit*>("Text9")->setPlainText("typed\nhere");
    EXPECT_EQ(window.form.GetText(Box::Text9), "typed\r\nhere");
}

TEST_F(WindowTest, AClickRunsExactlyOneSequence) {
    Window window;
    // With this result the sequence ends at its first call. The list of calls then holds a single
    // "check", which shows both that nothing further was asked of the layer and that the click did
    // not run the sequence twice.
    window.layer.checkResult = 0;
    window.form.Command1()->click();
    EXPECT_EQ(window.layer.calls, std::vector<std::string>{"check"});
    EXPECT_EQ(window.form.GetText(Box::Text4), "no");
    EXPECT_EQ(window.form.LastRunEnd(), app::RunEnd::kNoLayer);
}

// The window manager is offered one size, so that it decodes one picture; any size asked for is
// the project's picture at that size.
TEST_F(WindowTest, TheWindowIconOffersOneSizeAndGivesEachSizeAskedFor) {
    Window window;
    const QIcon icon = window.form.windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{{48, 48}}));
    // Sizes below, at and above the one on offer. The opaque sample point scales with them: it is
    // pixel 7 for size 16 and pixel 131 for size 300.
    for (const int size : {16, 20, 48, 256, 300}) {
        SCOPED_TRACE(size);
        const QImage picture = icon.pixmap(size).toImage();
        // Stops here on a wrong size, since the pixels read next would then lie elsewhere in the
        // picture or outside it.
        ASSERT_EQ(picture.size(), QSize(size, size));
        // The disc is drawn in its middle; the corners stay transparent.
        EXPECT_GT(qAlpha(picture.pixel(size * 7 / 16, size * 7 / 16)), 200);
        EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0);
    }
}

// Once the application is quitting (its window closed during an earlier poll), a TOC wait still
// sleeps until the event instead of spinning through an event loop that returns at once.
TEST_F(WindowTest, ATocWaitAfterTheApplicationBeganToQuitSleepsUntilTheEvent) {
    Window window;
    window.layer.supportWord = 0x0101;
    // One adapter with a CD-ROM device at ID 3, the location that Text1 must show at the end.
    window.layer.adapters = {testing_support::FakeAdapter{true, {{{3, 0}, aspi::DTYPE_CDROM}}}};
    std::thread completer;
    window.layer.execute = [&completer](aspi::SRB_ExecSCSICmd& block) {
        // Only the first TOC command is left pending. The thread stays joinable until the join
        // below, even after it has finished, so later TOC commands fail at once like all the
        // others.
        if (block.CDBByte[0] != 0x43 || block.CDBByte[2] != 0 || completer.joinable()) {
            aspi::StoreStatus(block, aspi::SS_ERR);
            return;
        }
        // The block is held by reference, so it has to stay alive until this thread has stored its
        // status.
        completer = std::thread([&block] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            platform::SetEvent(
                static_cast<platform::EventHandle>(aspi::FromEventField(block.SRB_PostProc.Get())));
            aspi::StoreStatus(block, aspi::SS_ERR);
        });
    };
    // This changes the application shared by the whole suite, and nothing here sets it back; the
    // test stands last in the file.
    QCoreApplication::exit(0);
    // std::clock counts the processor time of the process, not elapsed time, so the half second
    // asleep adds next to nothing while a busy loop would add nearly all of it.
    const std::clock_t cpu = std::clock();
    window.form.Command1()->click();
    const double cpuSeconds = static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
    // Must come before the end of the test, because destroying a thread that is still joinable
    // terminates the program.
    completer.join();
    // Shows that the run got as far as filling in the location, so a low processor time does not
    // come from a sequence that stopped early.
    EXPECT_EQ(window.form.GetText(Box::Text1), "Host Adapter: 0     Device ID: 3");
    // A spin would take the whole half second of processor time.
    EXPECT_LT(cpuSeconds, 0.25);
}

}  // namespace
