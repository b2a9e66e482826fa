#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <functional>
#include <memory>

#include <unistd.h>

// The commands a test sends a helper program on its standard input, one a line, handed to
// `handle` as they come; the input closing ends the program.
inline void quorReadCommandLines(QCoreApplication& app, std::function<void(const QByteArray&)> handle)
{
    auto* input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
    auto pending = std::make_shared<QByteArray>();
    QObject::connect(input, &QSocketNotifier::activated, &app, [input, pending, handle = std::move(handle)] {
        char buffer[4096];
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count <= 0) {
            input->setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending->append(buffer, count);
        qsizetype newline = 0;
        while ((newline = pending->indexOf('\n')) >= 0) {
            const QByteArray line = pending->left(newline);
            pending->remove(0, newline + 1);
            handle(line);
        }
    });
}
