// SPDX-License-Identifier: GPL-3.0-or-later
// Every caption and every text the program writes into a single-line box fits whole, measured
// with the metrics of the font each control really uses. CTest runs these cases at 96 DPI and
// again at scale factor 2.
#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextLayout>

#include <gtest/gtest.h>

#include "app/form1.h"
#include "app/form_layout.h"
#include "tests/support/fake_layer.h"

namespace {

class WindowFonts : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "window_fonts_tests";
        static char* argv[] = {name, nullptr};
        static QApplication application(argc, argv);
    }

    testing_support::FakeLayer m_layer;
    aspi::NullTrace m_trace;
    aspi::AbandonedCommands m_abandoned;
    app::Form1 m_form{m_layer, m_trace, m_abandoned};
};

TEST_F(WindowFonts, TheScreenIsTheOneAsked) {
    const QByteArray asked = qgetenv("QT_SCALE_FACTOR");
    EXPECT_DOUBLE_EQ(m_form.screen()->logicalDotsPerInch(), 96.0);
    EXPECT_DOUBLE_EQ(m_form.devicePixelRatioF(), asked.isEmpty() ? 1.0 : asked.toDouble());
}

TEST_F(WindowFonts, TheDefaultFamilyIsInstalledAndEveryControlGetsARealFamily) {
    EXPECT_TRUE(QFontDatabase::families().contains(app::kWindowFont.family));
    for (const app::ControlLayout& layout : app::kControls) {
        SCOPED_TRACE(layout.name);
        const auto* widget = m_form.findChild<QWidget*>(layout.name);
        ASSERT_NE(widget, nullptr);
        EXPECT_TRUE(QFontDatabase::families().contains(QFontInfo(widget->font()).family()));
    }
}

TEST_F(WindowFonts, EveryCaptionFitsItsBox) {
    for (const app::ControlLayout& layout : app::kControls) {
        const auto* widget = m_form.findChild<QWidget*>(layout.name);
        ASSERT_NE(widget, nullptr) << layout.name;
        const QFontMetricsF metrics(widget->font(), widget);
        const double width = metrics.horizontalAdvance(QString::fromLatin1(layout.text));
        if (qobject_cast<const QLabel*>(widget) != nullptr) {
            EXPECT_LE(width, widget->contentsRect().width()) << layout.name;
            EXPECT_LE(metrics.height(), widget->contentsRect().height()) << layout.name;
        } else if (qobject_cast<const QPushButton*>(widget) != nullptr) {
            const int margin = widget->style()->pixelMetric(QStyle::PM_ButtonMargin);
            EXPECT_LE(width + 2 * margin, widget->width()) << layout.name;
            EXPECT_LE(metrics.height(), widget->height()) << layout.name;
        }
    }
}

// The room a line edit gives its text: its contents without the frame and the edit's own
// two-pixel margin on either side.
double TextRoom(const QLineEdit& line) {
    QStyleOptionFrame option;
    option.initFrom(&line);
    option.rect = line.rect();
    option.lineWidth = line.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &line);
    const QRect contents =
        line.style()->subElementRect(QStyle::SE_LineEditContents, &option, &line);
    return contents.marginsRemoved(line.textMargins()).width() - 2 * 2;
}

TEST_F(WindowFonts, EveryTextWrittenIntoASingleLineBoxShowsWhole) {
    struct Case {
        const char* box;
        const char* text;
    };
    // The widest of each: three-digit locations, the longest version, the widest letters in
    // the full lengths of the identity fields.
    const Case cases[] = {
        {"Text1", "Host Adapter: 0     Device ID: 3"},
        {"Text1", "Host Adapter: 255     Device ID: 255"},
        {"Text1", "Host Adapter: 888     Device ID: 888"},
        {"Text3", "3.51, OS_WINNT35"},
        {"Text3", "255.255, OS_WIN98"},
        {"Text4", "yes"},
        {"Text5", "WWWWWWWW"},
        {"Text6", "WWWWWWWWWWWWWWWW"},
        {"Text7", "WWWW"},
        {"Text8", "yes"},
        {"Text8", "no"},
    };
    for (const Case& c : cases) {
        const auto* line = m_form.findChild<QLineEdit*>(c.box);
        ASSERT_NE(line, nullptr) << c.box;
        const QFontMetricsF metrics(line->font(), line);
        EXPECT_LE(metrics.horizontalAdvance(QString::fromLatin1(c.text)), TextRoom(*line))
            << c.box << " \"" << c.text << '"';
    }
}

// Glyph 0 of every font is its missing-glyph box: a title in a script that no installed font
// covers shows as a row of them. Each title is laid out as Text9 lays it out, with the font
// library's fallbacks for what the box's own family lacks.
TEST_F(WindowFonts, KoreanJapaneseAndChineseTitlesShowNoMissingGlyph) {
    struct Case {
        const char* name;
        const char* title;
    };
    const Case cases[] = {
        {"Korean", "한국의 노래 (밤바다)"},
        {"Japanese", "夜明けの港 ～ 紙の提灯"},
        {"simplified Chinese", "这是我们的歌：简体中文"},
    };
    const auto* box = m_form.findChild<QWidget*>("Text9");
    ASSERT_NE(box, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString title = QString::fromUtf8(c.title);
        m_form.SetText(app::Box::Text9, std::string("1) ") + c.title + "\r\n");
        QTextLayout layout(title, box->font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        int glyphs = 0;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            for (const quint32 glyph : run.glyphIndexes()) {
                ++glyphs;
                EXPECT_NE(glyph, 0u)
                    << "a missing glyph in " << run.rawFont().familyName().toStdString();
            }
        }
        EXPECT_GE(glyphs, title.size() - title.count(u' ')) << "every character has a glyph";
    }
}

}  // namespace
