// SPDX-License-Identifier: GPL-3.0-or-later
// The window shows each field of a box in an isolate of its own: what a drive or disc puts in a
// field may reorder that field, never the label before it. The rendering is compared: the
// label's characters lie where they lie beside a harmless field, in reading order.
#include <QApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextLine>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/form1.h"
#include "app/isolated_fields.h"
#include "tests/support/fake_layer.h"

namespace {

constexpr const char* kRightToLeftOverride = "\u202E";
constexpr const char* kPopIsolate = "\u2069";
constexpr const char* kArabicTitle = "\u0639\u0646\u0648\u0627\u0646";  // a title in Arabic

TEST(IsolatedFields, EachLinesFieldGoesInAnIsolateOfItsOwn) {
    struct Case {
        const char* name;
        std::string in;
        std::string shown;
    };
    const Case cases[] = {
        {"a left-to-right field as it is", "Album name: Caf\u00e9 \u591c\r\n1) T\r\n",
         "Album name: Caf\u00e9 \u591c\r\n1) T\r\n"},
        {"a field without a label", "\u202ELUMENTEK", "\u2068\u202ELUMENTEK\u2069"},
        {"after a colon label", "Album name: \u05d0", "Album name: \u2068\u05d0\u2069"},
        {"after a number label", "12) B: \u0627", "12) \u2068B: \u0627\u2069"},
        {"every line, line ends kept", "Album name: \u200fA\r\n---\r\n1) \u202bT\r\n",
         "Album name: \u2068\u200fA\u2069\r\n---\r\n1) \u2068\u202bT\u2069\r\n"},
        {"an override stays inside", "1) \u202Eexe.txt", "1) \u2068\u202Eexe.txt\u2069"},
        {"a pop the field did not open is left out", "1) a\u2069b", "1) \u2068ab\u2069"},
        {"the field's own isolates are kept", "1) \u2067a\u2069b", "1) \u2068\u2067a\u2069b\u2069"},
        {"bytes that are no UTF-8 pass", "1) \xff\u202e", "1) \u2068\xff\u202e\u2069"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(app::IsolatedFields(c.in), c.shown);
    }
}

class IsolatedFieldsRendering : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "isolated_fields_tests";
        static char* argv[] = {name, nullptr};
        static QApplication application(argc, argv);
    }

    // The x of each of the first `count` characters of line `line` of Text9, as it is laid out.
    std::vector<qreal> LabelPlaces(const std::string& listing, int line, int count) {
        m_window.form.SetText(app::Box::Text9, listing);
        auto* edit = m_window.form.findChild<QPlainTextEdit*>(QStringLiteral("Text9"));
        const QTextBlock block = edit->document()->findBlockByNumber(line);
        QTextLayout layout(block.text(), edit->font());
        layout.setTextOption(edit->document()->defaultTextOption());
        layout.beginLayout();
        QTextLine laidOut = layout.createLine();
        laidOut.setLineWidth(100000);
        layout.endLayout();
        std::vector<qreal> places;
        for (int k = 0; k < count; ++k) {
            places.push_back(laidOut.cursorToX(k));
        }
        return places;
    }

    struct Window {
        testing_support::FakeLayer layer;
        aspi::NullTrace trace;
        aspi::AbandonedCommands abandoned;
        app::Form1 form{layer, trace, abandoned};
    } m_window;
};

// A field in right-to-left letters, or with an override, or with a pop meant to break out of
// its isolate: the label before it stays where it is beside a plain title, in reading order.
TEST_F(IsolatedFieldsRendering, AFieldCannotMoveTheLabelBeforeIt) {
    const std::string head = "Album name: A\r\nArtist name: B\r\n---\r\n";
    const std::vector<qreal> plain = LabelPlaces(head + "1) Title\r\n", 3, 3);
    ASSERT_LT(plain[0], plain[1]);
    ASSERT_LT(plain[1], plain[2]);
    struct Case {
        const char* name;
        std::string title;
    };
    const Case cases[] = {
        {"right-to-left letters", kArabicTitle},
        {"an override", std::string(kRightToLeftOverride) + "exe.txt"},
        {"a pop before right-to-left letters", std::string(kPopIsolate) + kArabicTitle},
        {"an override and a pop", std::string(kRightToLeftOverride) + kPopIsolate + kArabicTitle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LabelPlaces(head + "1) " + c.title + "\r\n", 3, 3), plain);
    }
    // What the box holds is what the sequence wrote.
    m_window.form.SetText(app::Box::Text9, head + "1) " + kArabicTitle + "\r\n");
    EXPECT_EQ(m_window.form.GetText(app::Box::Text9), head + "1) " + kArabicTitle + "\r\n");
}

// Without the isolate the same title does move the label: the comparison above can fail.
TEST_F(IsolatedFieldsRendering, WithoutTheIsolateARightToLeftTitleMovesTheLabel) {
    QPlainTextEdit edit;
    edit.setPlainText(QString::fromUtf8("1) ") + QString::fromUtf8(kArabicTitle));
    const QTextBlock block = edit.document()->firstBlock();
    QTextLayout layout(block.text(), edit.font());
    layout.setTextOption(edit.document()->defaultTextOption());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100000);
    layout.endLayout();
    EXPECT_GT(line.cursorToX(0), line.cursorToX(3)) << "the label is laid out right of the title";
}

}  // namespace
