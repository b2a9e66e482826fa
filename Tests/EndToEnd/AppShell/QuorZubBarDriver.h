#pragma once

#include "QuorZubHarness.h"

#include "QuorZubCore/Models/ZubConfig.h"
#include "QuorZubCore/Models/ZubExecutionResult.h"

#include <QJsonObject>
#include <QPoint>
#include <QString>

#include <optional>

class TestEditor;
class X11TestDriver;

// What the end-to-end tests share about the program's windows and its floating bar.
namespace quorzub_bar {

inline const QString studioTitle = QStringLiteral("QuorZub — by Tallowmer");
inline const QString barTitle = QStringLiteral("QuorZub");

// The offline backend, no auto-hide, and only the actions a test clicks.
ZubConfig testConfig(const QList<ZubActionKind>& wanted, bool autoShow = true);

// Where a control of the bar is on screen: the same content laid out here, on the same display and
// fonts, at the bar's size. A null point when the bar has no such control.
QPoint barControl(const X11Windows::Client& shown, const ZubConfig& config, const QString& text,
                  const QString& objectName, const std::optional<ZubExecutionResult>& result = std::nullopt);

// The result a history record holds, as the bar showed it.
ZubExecutionResult resultOf(const QJsonObject& record);

// Waits until the studio of a program just started is on screen and has the focus, as launching
// leaves it.
bool waitUntilLaunched(const QuorZubInstance& zub, const X11Windows& windows);

// The bar once it is on screen at the size the program gives it for `config`'s actions: the pill
// row, or the card of `result`. Nothing when it never got there.
std::optional<X11Windows::Client> waitForBar(const QuorZubInstance& zub, const X11Windows& windows,
                                             const ZubConfig& config,
                                             const std::optional<ZubExecutionResult>& result = std::nullopt);

// Waits until the helper editor is up and the window manager has made it the frontmost
// application, clicking into it as a person would where it did not. The editor's window takes the
// keyboard itself, which a window manager may leave standing without making it the active window;
// the program asks the window manager, and takes a selection made before it answers for one in
// the window it names.
bool readyInFront(TestEditor& editor, const X11Windows& windows, X11TestDriver& input);

// A point where a click lands in the editor, whatever windows of any size the program put up in
// the desktop's font: its blank end where that shows. The blank end when no point shows.
QPoint pointInEditor(const X11Windows& windows, const TestEditor& editor);

} // namespace quorzub_bar
