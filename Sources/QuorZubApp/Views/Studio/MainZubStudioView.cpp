/*
 * Builds the studio window from a header and a content area. The header holds the brand, version
 * and feedback controls, the tab strip, credits, the automatic-showing pill and the OCR button;
 * the content area holds the selected tab's view. Each model change calls sync. sync rebuilds the
 * header presentation, then updates the header, swaps the tab view if the tab changed, shows or
 * removes the toast, and opens or closes the version-and-logs sheet. Hover changes on the tab
 * buttons and the pill re-run only syncHeader, and a resize refits the header and re-places the
 * toast. The view itself keeps the settings scroll offset, the toast it shows and the hover it
 * last reported.
 */
#include "QuorZubApp/Views/Studio/MainZubStudioView.h"

#include "QuorZubApp/Views/Studio/ZubActionsView.h"
#include "QuorZubApp/Views/Studio/ZubHistoryView.h"
#include "QuorZubApp/Views/Studio/ZubPlaygroundView.h"
#include "QuorZubApp/Views/Studio/ZubSettingsView.h"
#include "QuorZubApp/Views/Studio/ZubStudioButton.h"
#include "QuorZubApp/Views/Studio/ZubStudioLayout.h"

#include "QuorKit/Cloud/QuorCreditsAccountStore.h"
#include "QuorKit/Design/Emblems/QuorBrandMark.h"
#include "QuorKit/Design/QuorAccessibleButton.h"
#include "QuorKit/Design/QuorAnimation.h"
#include "QuorKit/Design/QuorFonts.h"
#include "QuorKit/Design/QuorGlassTokens.h"
#include "QuorKit/Design/QuorGroundBackground.h"
#include "QuorKit/Design/QuorKeyboardReach.h"
#include "QuorKit/Design/QuorLabels.h"
#include "QuorKit/Design/QuorPaintedWidget.h"
#include "QuorKit/Design/QuorProductPalette.h"
#include "QuorKit/Design/QuorStyledButton.h"
#include "QuorKit/Design/QuorToastBanner.h"
#include "QuorKit/Design/QuorUnifiedTitlebar.h"
#include "QuorKit/UI/Credits/QuorCreditsHeaderPill.h"
#include "QuorKit/UI/Feedback/QuorFeedbackButton.h"
#include "QuorKit/UI/Feedback/QuorVersionAndLogsView.h"
#include "QuorKit/UI/Feedback/QuorVersionBadge.h"
#include "QuorKit/Utilities/QuorBundle.h"

#include <QDialog>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {
// Gap in pixels between the toast and the window's bottom edge.
constexpr int kToastBottom = 22;
// Gap kept on each side of a toast that wraps; placeToast limits the banner to the width minus
// twice this.
constexpr int kToastSideMargin = 20;
// Shared by the fade and the slide, which run in parallel.
constexpr int kToastAnimationMs = 200;

QuorAppVersion appVersion()
{
    return QuorAppVersion::current(QuorBundle::main(), QStringLiteral("1.0.0"), QStringLiteral("100"));
}

// White at the given opacity, from 0 to 1, used for the header's muted texts and hairlines.
QColor white(double opacity)
{
    return QColor::fromRgbF(1, 1, 1, static_cast<float>(opacity));
}

// The tab strip's capsule: a faint fill under a hairline.
QWidget* tabStrip(QWidget* parent)
{
    return new QuorPaintedWidget(
        [](QPainter& painter, const QRectF& bounds) {
            painter.setRenderHint(QPainter::Antialiasing);
            // A radius of half the height makes both ends full semicircles.
            const double radius = bounds.height() / 2;
            painter.setPen(Qt::NoPen);
            painter.setBrush(white(0.05));
            painter.drawRoundedRect(bounds, radius, radius);
            painter.setPen(QPen(white(0.1), 0.5));
            painter.setBrush(Qt::NoBrush);
            // Inset by a quarter pixel so the half-pixel stroke lies wholly inside the bounds.
            painter.drawRoundedRect(bounds.adjusted(0.25, 0.25, -0.25, -0.25), radius - 0.25, radius - 0.25);
        },
        parent);
}

// The hairline under the header.
QWidget* divider(QWidget* parent)
{
    auto* line = new QuorPaintedWidget(
        [](QPainter& painter, const QRectF& bounds) { painter.fillRect(QRectF(0, 0, bounds.width(), 0.5), white(0.1)); },
        parent);
    line->setFixedHeight(1);
    return line;
}

// Fades `widget` to `toOpacity` while it slides to `to` (from `from`, where given): the toast's
// way in and out. The group belongs to the widget; the caller starts it.
QParallelAnimationGroup* slideAndFade(QWidget* widget, double fromOpacity, double toOpacity, std::optional<QPoint> from,
                                      QPoint to)
{
    auto* fade = new QGraphicsOpacityEffect(widget);
    // Installing a new effect replaces any the widget had. syncToast clears an entering toast's
    // effect once its animation ends.
    widget->setGraphicsEffect(fade);
    auto* group = new QParallelAnimationGroup(widget);
    auto* opacity = new QPropertyAnimation(fade, "opacity", group);
    opacity->setDuration(kToastAnimationMs);
    opacity->setStartValue(fromOpacity);
    opacity->setEndValue(toOpacity);
    auto* slide = new QPropertyAnimation(widget, "pos", group);
    slide->setDuration(kToastAnimationMs);
    slide->setEasingCurve(QEasingCurve::InOutQuad);
    // With no start value, the animation starts from the widget's current position.
    if (from) {
        slide->setStartValue(*from);
    }
    slide->setEndValue(to);
    return group;
}
} // namespace

using ZubStudioLayout::hbox;

// The header, a hairline and the content area stack with no margins or spacing, and the content
// takes all the stretch. sync runs once at the end, so the first tab and header appear before any
// model change.
MainZubStudioView::MainZubStudioView(ZubStudioModel& model, const QColor& accent, QWidget* parent)
    : QWidget(parent), m_model(model), m_accent(accent)
{
    quorUnifiedTitlebarWindow(this, QuorUnifiedTitlebarMode::unifiedHeader, 16, 14);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = buildHeader();
    layout->addWidget(m_header);
    quorUnifiedHeaderBar(m_header, 52, 20, 8, Qt::transparent);
    layout->addWidget(divider(this));
    auto* content = new QWidget(this);
    m_contentLayout = new QVBoxLayout(content);
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content, 1);

    connect(&m_model, &ZubStudioModel::changed, this, &MainZubStudioView::sync);
    sync();
}

// Tells the model the pointer no longer rests on the toast, then deletes the sheet if one is open
// (m_sheet is null when none is).
MainZubStudioView::~MainZubStudioView()
{
    reportToastHovered(false);
    delete m_sheet;
}

// Three groups split by expanding spacers: the brand on the left, the tab strip in the middle and
// the actions on the right. m_tabButtons follows tabOrder, and syncHeader and syncTab index into
// it in that order.
QWidget* MainZubStudioView::buildHeader()
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("studioHeader"));
    QHBoxLayout* layout = hbox(header, 16);
    const QuorAppVersion version = appVersion();

    auto* brand = new QWidget(header);
    QHBoxLayout* brandLayout = hbox(brand, 9);
    brandLayout->addWidget(new QuorBrandMark(21, QuorBrandMarkStyle::currentApp(), brand));
    m_productName = QuorLabels::make(QStringLiteral("QuorZub"), QuorFonts::system(15, QFont::DemiBold),
                                     QuorGlassTokens::textPrimary(), brand);
    brandLayout->addWidget(m_productName);
    m_versionButton = new ZubStudioButton(-1, brand);
    m_versionButton->setObjectName(QStringLiteral("versionButton"));
    hbox(m_versionButton, 0)->addWidget(new QuorVersionBadge(version, false, m_versionButton));
    connect(m_versionButton, &QAbstractButton::clicked, this, [this] { m_model.setVersionLogsSheetPresented(true); });
    brandLayout->addWidget(m_versionButton);
    m_feedbackButton = new QuorFeedbackButton(QStringLiteral("QuorZub"), version, QuorFeedbackKind::feature,
                                              m_model.language(), QuorFeedbackButtonStyle::compactIcon, std::nullopt,
                                              brand);
    brandLayout->addWidget(m_feedbackButton);
    layout->addWidget(brand);
    layout->addSpacerItem(new QSpacerItem(12, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));

    auto* strip = tabStrip(header);
    QHBoxLayout* stripLayout = hbox(strip, 2, QMargins(3, 3, 3, 3));
    for (const ZubStudioTab tab : ZubStudioHeaderPresentation::tabOrder()) {
        auto* button = new ZubStudioButton(-1, strip);
        // The object name is "tab:" followed by the tab's enum value.
        button->setObjectName(QStringLiteral("tab:") + QString::number(static_cast<int>(tab)));
        hbox(button, 0, QMargins(11, 6, 11, 6))
            ->addWidget(QuorLabels::withSymbol(ZubStudioHeaderPresentation::tabIcon(tab), QString(),
                                               QuorFonts::system(12, QFont::Medium), white(0.62), white(0.62), button));
        connect(button, &QAbstractButton::clicked, this, [this, tab] { m_model.setSelectedTab(tab); });
        // Hovering only changes the look, so it re-runs syncHeader rather than the whole sync.
        connect(button, &ZubStudioButton::hoverChanged, this, &MainZubStudioView::syncHeader);
        stripLayout->addWidget(button);
        m_tabButtons.append(button);
    }
    layout->addWidget(strip);
    layout->addSpacerItem(new QSpacerItem(12, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));

    auto* actions = new QWidget(header);
    QHBoxLayout* actionsLayout = hbox(actions, 10);
    m_creditsPill = new QuorCreditsHeaderPill(QuorCreditsAccountStore::shared(), m_accent, m_model.language(), actions);
    actionsLayout->addWidget(m_creditsPill);
    m_autoPill = new ZubStudioButton(-1, actions);
    m_autoPill->setObjectName(QStringLiteral("autoPill"));
    QHBoxLayout* pillLayout = hbox(m_autoPill, 6, QMargins(11, 6, 11, 6));
    auto* dot = new QLabel(m_autoPill);
    dot->setObjectName(QStringLiteral("dot"));
    dot->setFixedSize(7, 7);
    pillLayout->addWidget(dot);
    QLabel* pillLabel = QuorLabels::make(QString(), QuorFonts::system(12, QFont::Medium), white(0.6), m_autoPill);
    pillLabel->setObjectName(QStringLiteral("text"));
    pillLayout->addWidget(pillLabel);
    connect(m_autoPill, &QAbstractButton::clicked, this,
            [this] { m_model.setAutoShowOnSelection(!m_model.config().autoShowOnSelection); });
    connect(m_autoPill, &ZubStudioButton::hoverChanged, this, &MainZubStudioView::syncHeader);
    actionsLayout->addWidget(m_autoPill);
    // Built with no title; syncHeader sets it from the presentation.
    m_ocrButton = new QuorStyledButton(QString(), QStringLiteral("viewfinder"), QuorPrimaryButtonStyle{}, actions);
    m_ocrButton->setObjectName(QStringLiteral("ocrButton"));
    connect(m_ocrButton, &QAbstractButton::clicked, this, [this] { m_model.triggerScreenOCRTranslate(); });
    actionsLayout->addWidget(m_ocrButton);
    layout->addWidget(actions);
    return header;
}

void MainZubStudioView::sync()
{
    // The presentation is rebuilt first, because syncHeader, including the later hover-triggered
    // runs, reads it.
    m_presentation = ZubStudioHeaderPresentation::make(m_model);
    syncHeader();
    syncTab();
    syncToast();
    syncSheet();
}

void MainZubStudioView::syncHeader()
{
    const ZubStudioHeaderPresentation& p = m_presentation;
    m_versionButton->setToolTip(p.versionTooltip);
    m_feedbackButton->setLanguage(m_model.language());
    m_creditsPill->setLanguageOverride(m_model.language());
    // Buttons and presentation entries pair by index, and the loop stops at the shorter list.
    for (qsizetype i = 0; i < m_tabButtons.size() && i < p.tabs.size(); ++i) {
        ZubStudioButton* button = m_tabButtons[i];
        const ZubStudioHeaderPresentation::TabLook look =
            ZubStudioHeaderPresentation::tabLook(p.tabs[i].isActive, button->isHovered());
        button->setColors(look.background);
        // The first direct child is the symbol label from buildHeader; the title label is found by
        // the name "text" at any depth.
        QWidget* label = button->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        if (auto* text = button->findChild<QLabel*>(QStringLiteral("text"))) {
            text->setText(p.tabs[i].title);
            text->setFont(QuorFonts::system(12, look.semibold ? QFont::DemiBold : QFont::Medium));
            QuorLabels::setColor(text, look.foreground);
        }
        if (label != nullptr) {
            QuorLabels::setSymbol(label, p.tabs[i].icon, 12, look.foreground);
        }
        button->setAccessibleName(p.tabs[i].title);
        QuorAccessibleButton::setChoice(button, QAccessible::PageTab, p.tabs[i].isActive);
    }
    const ZubStudioHeaderPresentation::PillLook pill =
        ZubStudioHeaderPresentation::pillLook(p.autoShowEnabled, m_autoPill->isHovered());
    m_autoPill->setColors(pill.background);
    if (auto* dot = m_autoPill->findChild<QLabel*>(QStringLiteral("dot"))) {
        // Drawn at twice the size with a device pixel ratio of 2, so the 7-pixel dot stays sharp
        // on high-density screens.
        QPixmap pixmap(dot->size() * 2);
        pixmap.setDevicePixelRatio(2);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(pill.dot);
        painter.drawEllipse(QRectF(0.25, 0.25, 6.5, 6.5));
        painter.end();
        dot->setPixmap(pixmap);
    }
    if (auto* text = m_autoPill->findChild<QLabel*>(QStringLiteral("text"))) {
        text->setText(p.autoPillLabel);
        QuorLabels::setColor(text, pill.label);
    }
    m_autoPill->setAccessibleName(p.autoPillLabel);
    // It switches automatic showing on and off: a check box to a screen reader.
    QuorAccessibleButton::setChoice(m_autoPill, QAccessible::CheckBox, p.autoShowEnabled);
    m_ocrButton->setText(p.ocrTitle);
    m_ocrButton->setEnabled(p.ocrEnabled);
    // The OCR title can change length, so the size hint is renewed before fitHeader.
    m_ocrButton->updateGeometry();
    fitHeader();
}

void MainZubStudioView::setHeaderDetailsVisible(bool visible)
{
    // Returns when the product name's visibility already matches the request, so repeated resizes
    // do nothing. The product name stands for all the details.
    if (m_productName->isHidden() != visible) {
        return;
    }
    m_productName->setVisible(visible);
    for (ZubStudioButton* button : m_tabButtons) {
        if (auto* symbol = button->findChild<QLabel*>(QStringLiteral("symbol"))) {
            symbol->setVisible(visible);
        }
    }
}

void MainZubStudioView::fitHeader()
{
    // Below the width that ZubStudioHeaderPresentation::isCompact reports as compact, the product
    // name and the tab symbols hide.
    setHeaderDetailsVisible(!ZubStudioHeaderPresentation::isCompact(width()));
}

QWidget* MainZubStudioView::makeTabView(ZubStudioTab tab)
{
    // Tab views get the deep coral accent; the constructor's accent is used only by the credits
    // pill.
    const QColor accent = QuorProductPalettes::accentColor(QuorProductPalette::deepCoral);
    switch (tab) {
    case ZubStudioTab::playground: return new ZubPlaygroundView(m_model, accent);
    case ZubStudioTab::actions: return new ZubActionsView(m_model, accent);
    case ZubStudioTab::history: return new ZubHistoryView(m_model, accent);
    // Settings breaks out to the shared return, which also covers any value not listed.
    case ZubStudioTab::settings: break;
    }
    return new ZubSettingsView(m_model, accent);
}

void MainZubStudioView::syncTab()
{
    const ZubStudioTab tab = m_model.selectedTab();
    // A repeated sync for the same tab keeps the existing view and its state.
    if (m_shownTab == tab && m_tabView != nullptr) {
        return;
    }
    const bool firstTab = m_tabView == nullptr;
    // Leaving a tab drops its view and whatever short-lived form state it owned. The old view may be
    // the sender of the change (a row that opens another tab), so it goes once its handler returns.
    if (m_tabView != nullptr) {
        // The settings are a long column the user comes back to: where it was scrolled is kept.
        if (m_shownTab == ZubStudioTab::settings) {
            if (QAbstractScrollArea* area = tabScrollArea()) {
                m_settingsScrollOffset = area->verticalScrollBar()->value();
            }
        }
        // The keyboard in the tab goes to the button of the tab that replaces it, from which Tab goes
        // on into the new page. Left to itself it would fall to the window's first control, out of
        // sight of a ring, and Tab would seem to skip that control.
        const qsizetype index = ZubStudioHeaderPresentation::tabOrder().indexOf(tab);
        QuorKeyboardReach::handFocus(m_tabView, m_tabButtons.value(index));
        // Disconnected from the model at once, so a change emitted before deleteLater runs does
        // not reach the view that is leaving.
        disconnect(&m_model, nullptr, m_tabView, nullptr);
        m_contentLayout->removeWidget(m_tabView);
        m_tabView->hide();
        m_tabView->deleteLater();
    }
    // The new view is made while the old one waits for the event loop to delete it.
    m_tabView = makeTabView(tab);
    m_shownTab = tab;
    m_contentLayout->addWidget(m_tabView);
    m_tabView->show();
    // A toast must stay above the newly added view.
    if (m_toast) {
        m_toast->raise();
    }
    // Only this view's first tab restores a position the model kept.
    if (firstTab) {
        restoreScrollPosition(tab);
        // The window opens with the keyboard in the text to work on, not on the first header control.
        if (tab == ZubStudioTab::playground) {
            if (auto* editor = m_tabView->findChild<QWidget*>(QStringLiteral("editor"))) {
                editor->setFocus(Qt::OtherFocusReason);
            }
        }
    } else if (tab == ZubStudioTab::settings && m_settingsScrollOffset > 0) {
        followScrollOffset(m_settingsScrollOffset);
    }
}

QAbstractScrollArea* MainZubStudioView::tabScrollArea() const
{
    // Every tab's column is its one direct scrolling child; rows inside it scroll sideways.
    return m_tabView != nullptr ? m_tabView->findChild<QAbstractScrollArea*>(QString(), Qt::FindDirectChildrenOnly)
                                : nullptr;
}

// Hands the model the shown tab and its vertical offset, or nullopt when there is no tab or scroll
// area. restoreScrollPosition reads it back when a view built later shows its first tab.
void MainZubStudioView::keepScrollPosition()
{
    std::optional<ZubStudioScrollPosition> position;
    if (QAbstractScrollArea* area = tabScrollArea(); area != nullptr && m_shownTab) {
        position = ZubStudioScrollPosition{*m_shownTab, area->verticalScrollBar()->value()};
    }
    m_model.keepScrollPosition(position);
}

void MainZubStudioView::restoreScrollPosition(ZubStudioTab tab)
{
    const std::optional<ZubStudioScrollPosition> kept = m_model.keptScrollPosition();
    if (!kept) {
        return;
    }
    // The kept position is cleared even when it belongs to another tab, so it applies at most
    // once.
    m_model.keepScrollPosition(std::nullopt);
    if (kept->tab == tab && kept->offset > 0) {
        followScrollOffset(kept->offset);
    }
}

void MainZubStudioView::followScrollOffset(int offset)
{
    QAbstractScrollArea* area = tabScrollArea();
    if (area == nullptr) {
        return;
    }
    // The column has no height until the window is laid out, and the history builds its cards in
    // batches as they come into view: the position is applied as the range grows, until it is
    // reached or the user scrolls.
    QScrollBar* bar = area->verticalScrollBar();
    // The follow lasts as long as this object. Deleting it drops both connections, and as the
    // bar's child it also goes with the bar.
    auto* follower = new QObject(bar);
    const auto apply = [bar, offset, follower] {
        bar->setValue(std::min(offset, bar->maximum()));
        // Follows until the exact offset is reached. Example: an offset of 900 with a maximum of
        // 400 sets 400; a later maximum of 1200 sets 900 and ends the follow.
        if (bar->value() == offset) {
            follower->deleteLater();
        }
    };
    connect(bar, &QScrollBar::rangeChanged, follower, apply);
    // Any scroll action by the user ends the follow, so the follow stops moving the bar.
    connect(bar, &QScrollBar::actionTriggered, follower, &QObject::deleteLater);
    apply();
}

void MainZubStudioView::syncToast()
{
    const std::optional<QString> message = m_model.toastMessage();
    const bool isError = m_model.toastIsError();
    // Nothing to do for the same message; the error flag matters only when there is a message.
    if (message == m_shownToast && (!message || isError == m_shownToastIsError)) {
        return;
    }
    m_shownToast = message;
    m_shownToastIsError = isError;
    // The model starts a new toast's time afresh; the pointer rests on it only once its banner says so.
    m_toastHovered = false;
    const bool animate = QuorAnimation::enabled();
    if (m_toast) {
        QuorToastBanner* old = m_toast;
        m_toast = nullptr;
        // Only a removal animates out. A toast being replaced is deleted at once, so the new one
        // does not appear over an outgoing one.
        if (animate && !message) {
            // Leaves the way it came: down and out.
            QParallelAnimationGroup* group = slideAndFade(old, 1.0, 0.0, std::nullopt, QPoint(old->x(), height()));
            // Deleting the banner when the exit ends also deletes the group, which the banner
            // owns.
            connect(group, &QAbstractAnimation::finished, old, &QObject::deleteLater);
            group->start();
        } else {
            delete old;
        }
    }
    if (!message) {
        return;
    }
    m_toast = new QuorToastBanner(*message, isError, this);
    m_toast->setObjectName(QStringLiteral("toast"));
    // While the pointer rests on it, it stays: the reader may still be reading.
    const QPointer<QuorToastBanner> shown(m_toast);
    // Ignores hover reports from a banner that is no longer the current toast.
    connect(m_toast, &QuorToastBanner::hoveredChanged, this, [this, shown](bool hovered) {
        if (shown == m_toast) {
            reportToastHovered(hovered);
        }
    });
    placeToast();
    m_toast->show();
    m_toast->raise();
    if (animate) {
        // placeToast has already set the resting position; the banner rises to it from the bottom
        // edge.
        const QPoint target = m_toast->pos();
        QParallelAnimationGroup* group = slideAndFade(m_toast, 0.0, 1.0, QPoint(target.x(), height()), target);
        QPointer<QuorToastBanner> toast(m_toast);
        // The effect is removed at the end, so the settled banner paints without an opacity
        // effect.
        connect(group, &QAbstractAnimation::finished, m_toast, [toast] {
            if (toast) {
                toast->setGraphicsEffect(nullptr);
            }
        });
        // DeleteWhenStopped frees the entrance group; the exit group is freed with its banner
        // instead.
        group->start(QAbstractAnimation::DeleteWhenStopped);
    }
}

void MainZubStudioView::reportToastHovered(bool hovered)
{
    // Only changes reach the model.
    if (hovered != m_toastHovered) {
        m_toastHovered = hovered;
        m_model.setToastHovered(hovered);
    }
}

void MainZubStudioView::placeToast()
{
    if (!m_toast) {
        return;
    }
    // A message too long for one line wraps to more rather than being cut.
    m_toast->setMaximumBannerWidth(width() - 2 * kToastSideMargin);
    const QSize size = m_toast->sizeHint();
    m_toast->resize(size);
    // Centred horizontally, kToastBottom pixels above the bottom edge. Example: in an 800×600
    // view, a 300×40 banner goes to (250, 538).
    m_toast->move((width() - size.width()) / 2, height() - kToastBottom - size.height());
}

void MainZubStudioView::syncSheet()
{
    // The sheet is created when the model asks and none exists, and removed when the flag goes
    // false. Both the view's close callback and the dialog's finished signal clear the flag.
    const bool presented = m_model.isVersionLogsSheetPresented();
    if (presented && !m_sheet) {
        auto* sheet = new QDialog(this);
        sheet->setObjectName(QStringLiteral("versionSheet"));
        sheet->setWindowModality(Qt::WindowModal);
        sheet->setFixedSize(680, 540);
        // The title screen readers announce for the window.
        sheet->setWindowTitle(QuorVersionAndLogsView::texts(QStringLiteral("QuorZub"), m_model.language(), false).title);
        auto* layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new QuorVersionAndLogsView(QStringLiteral("QuorZub"), appVersion(), m_model.logger(),
                                                     QuorProductPalette::deepCoral, m_model.language(), {},
                                                     [this] { m_model.setVersionLogsSheetPresented(false); }, sheet));
        // A dismissal by the window manager or Escape resets the flag the same way.
        connect(sheet, &QDialog::finished, this, [this] {
            // Skips a second change when the close callback has already cleared the flag.
            if (m_model.isVersionLogsSheetPresented()) {
                m_model.setVersionLogsSheetPresented(false);
            }
        });
        m_sheet = sheet;
        QuorKeyboardReach::openSheet(sheet);
    } else if (!presented && m_sheet) {
        QDialog* sheet = m_sheet;
        m_sheet = nullptr;
        sheet->hide();
        // deleteLater rather than delete, so a handler running inside the sheet that cleared the
        // flag returns before the sheet goes.
        sheet->deleteLater();
    }
}

void MainZubStudioView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    // Paints the deep coral ground across the whole view, behind every child.
    QuorGroundBackground::paint(painter, QRectF(rect()), QuorProductPalette::deepCoral);
}

void MainZubStudioView::hideEvent(QHideEvent* event)
{
    // A window that closes under the pointer may never hear it leave.
    reportToastHovered(false);
    QWidget::hideEvent(event);
}

void MainZubStudioView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The header compacts or expands, and the toast re-wraps and re-centres for the new size.
    fitHeader();
    placeToast();
}
