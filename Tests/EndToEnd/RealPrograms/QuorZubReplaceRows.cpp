#include "QuorZubReplaceRows.h"

#include <QtTest>

void QuorZubReplaceRows::initTestCase()
{
    QVERIFY2(m_session.start(), qPrintable(m_session.failure()));
}

void QuorZubReplaceRows::cleanup()
{
    if (QTest::currentTestFailed()) {
        m_session.reportFailure();
    }
}
