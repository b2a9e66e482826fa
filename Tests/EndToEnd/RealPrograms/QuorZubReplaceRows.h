#pragma once

#include "QuorZubReplaceSession.h"

#include <QObject>

// The base of the test programs whose rows share one run of the program: started before the first
// row; a row that fails prints what the program told the user and the end of its log.
class QuorZubReplaceRows : public QObject {
    Q_OBJECT

protected:
    QuorZubReplaceSession m_session;

private slots:
    void initTestCase();
    void cleanup();
};
