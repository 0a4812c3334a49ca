// Axiora v3: the main program.
#include "AppForms.h"
#include "MainForm.h"
#include "PlatformLibraryCalls.h"
#include "ProgramHost.h"
#include "ProgramParts.h"

int main(int argc, char** argv) {
    AxioraApplication app(argc, argv);
    AxioraApplication::setApplicationDisplayName(QStringLiteral("Axiora v3"));
    AxioraApplication::setApplicationName(QStringLiteral("Axiora v3"));
    InstallProgramHost(app);
    RegisterProgramParts();
    InitMainUnit();
    {
        AppForms forms;
        forms.mainForm()->show();
        app.exec();
        // No pass may run while the forms and the library go.
        PlatformCalls().StopStatusPoller();
    }
    SetPlatformCalls(nullptr);
    RemoveProgramHost(app);
    return 0;
}
