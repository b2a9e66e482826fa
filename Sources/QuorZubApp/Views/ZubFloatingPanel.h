#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class ZubFloatingBarContentView;

// The bar's window: frameless, on top, never takes the keyboard and shows without activating, so
// the application the text came from stays active; clicks act at once. Where no compositor draws
// translucent windows, its shape is cut to the bar's frosted surfaces.
class ZubFloatingPanel : public QWidget {
public:
    ZubFloatingPanel();
    ~ZubFloatingPanel() override;

    void setContent(ZubFloatingBarContentView* content);
    ZubFloatingBarContentView* content() const { return m_content; }

    std::function<void()> onEscapePressed;

    // Lays the content out at `size`, the size the window is on its way to, from the window's top:
    // while the window grows or shrinks there, nothing in it moves, so a press and its release land
    // on the same control. None: the content fills the window as it is.
    void setContentSize(std::optional<QSize> size);

    // Re-reads whether a compositing manager runs and reshapes the window to match.
    void refreshShape();
    bool usesShapeMask() const { return m_usesShapeMask; }

    // Whether a compositing manager owns the screen's selection; true when that cannot be asked.
    static bool isCompositingManagerRunning();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeContent();
    void applyShape();

    ZubFloatingBarContentView* m_content = nullptr;
    std::optional<QSize> m_contentSize;
    bool m_usesShapeMask = false;
};
