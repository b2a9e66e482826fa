#pragma once

#include <QProcessEnvironment>
#include <QString>

class QProcess;

// Makes `process` end with this test process, however this one ends (a crash, a timeout): a
// program or helper left running would keep its windows, grabs, hot keys and clipboard on the
// shared test display and disturb the tests that follow. Call before starting it.
void quorEndWithThisProcess(QProcess& process);

// The environment of a program of the user's that a test starts (an editor, a clipboard manager):
// this process's, with a home (`folder`/home, its XDG folders below it) and a runtime folder
// (`folder`/run) of its own, made here, so that it finds no settings or sessions of earlier runs;
// no accessibility bridge (GTK's would ask the bus for the machine's accessibility bus), no session
// manager, and X11 for the toolkits.
QProcessEnvironment quorOwnHomeEnvironment(const QString& folder);
