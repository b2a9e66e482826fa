/*
 * Runs the test tree's clipboard manager as a child process, ready once its first output line is
 * "ready", and scans everything it prints for a "saved N" report.
 */
#include "Support/QuorTestClipboardManager.h"

#include "Support/QuorTestProcesses.h"
#include "Support/QuorTestWaiting.h"

QuorTestClipboardManager::QuorTestClipboardManager(const QString& program)
{
    quorEndWithThisProcess(m_process);
    m_process.start(program, {});
    // Only the first line counts; other text, or silence for quorPatienceMs, leaves it not ready.
    m_ready = m_process.waitForReadyRead(quorPatienceMs) && m_process.readLine().trimmed() == "ready";
}

QuorTestClipboardManager::~QuorTestClipboardManager()
{
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

std::optional<int> QuorTestClipboardManager::saved()
{
    m_output += m_process.readAll();
    const qsizetype at = m_output.indexOf("saved ");
    return at < 0 ? std::nullopt : std::optional<int>(m_output.mid(at + 6).split('\n').value(0).toInt());
}
