#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <optional>

// The test tree's clipboard manager (quor_clipboard_manager), running until it goes out of scope:
// it owns CLIPBOARD_MANAGER and takes over the clipboard of a client that asks it to SAVE_TARGETS
// as it quits.
class QuorTestClipboardManager {
public:
    explicit QuorTestClipboardManager(const QString& program);
    ~QuorTestClipboardManager();
    QuorTestClipboardManager(const QuorTestClipboardManager&) = delete;
    QuorTestClipboardManager& operator=(const QuorTestClipboardManager&) = delete;

    bool isReady() const { return m_ready; }
    // The count of formats taken over, once a hand-over happened.
    std::optional<int> saved();

private:
    QProcess m_process;
    QByteArray m_output;
    bool m_ready = false;
};
