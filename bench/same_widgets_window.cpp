// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up benchmark's honest yardstick: a plain Qt Widgets program that creates the same
// ten labels, nine boxes and button at the same places with the same fonts, as straightforward
// Qt code would, with nothing else of the program.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include "app/form_layout.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Form1"));
    window.resize(app::TwipsToPixels(app::kClientWidthTwips),
                  app::TwipsToPixels(app::kClientHeightTwips));
    QFont base(QString::fromLatin1(app::kWindowFont.family));
    base.setPointSizeF(app::kWindowFont.pointSize);
    window.setFont(base);
    for (const app::ControlLayout& layout : app::kControls) {
        const QString text = QString::fromLatin1(layout.text);
        QWidget* widget = nullptr;
        switch (layout.kind) {
            case app::ControlKind::Label: {
                auto* label = new QLabel(text, &window);
                if (layout.centred) {
                    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
                }
                widget = label;
                break;
            }
            case app::ControlKind::LineEdit:
                widget = new QLineEdit(text, &window);
                break;
            case app::ControlKind::MultiLineEdit:
                widget = new QPlainTextEdit(text, &window);
                break;
            case app::ControlKind::PushButton:
                widget = new QPushButton(text, &window);
                break;
        }
        widget->setGeometry(app::TwipsToPixels(layout.left), app::TwipsToPixels(layout.top),
                            app::TwipsToPixels(layout.width), app::TwipsToPixels(layout.height));
        if (layout.font.family != nullptr) {
            QFont font(QString::fromLatin1(layout.font.family));
            font.setPointSizeF(layout.font.pointSize);
            font.setBold(layout.font.bold);
            widget->setFont(font);
        }
    }
    window.show();
    return QApplication::exec();
}
