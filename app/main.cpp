// The window program: Form1, centred, and nothing attached to the trace.
#include <QApplication>

#include "app/form1.h"
#include "aspi/abandoned_commands.h"
#include "aspi/layer_loader.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    aspi::NullTrace trace;
    app::Form1 form(aspi::ProcessLayer(), trace, aspi::ProcessAbandonedCommands());
    form.CentreOnScreen();
    form.show();
    return QApplication::exec();
}
