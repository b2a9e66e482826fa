/*
 * Builds the two cards that sit below the pill row: the running card (spinner, bold title,
 * one-line preview), built once and left hidden, and the result card, rebuilt from scratch from a
 * presentation ResultCard on each call. Every result-card button reports a click through a
 * callback, with values captured when the card was built. Only the replace button is updated in
 * place, by syncReplaceButton. Both cards carry a PresentEffect, whose progress animateCardIn
 * drives from 0 to 1. SteadyClick keeps a press and release at one screen point counting as a
 * click even when the card has moved between them.
 */
#include "QuorZubApp/Views/ZubFloatingBarContentView.h"

#include "QuorZubApp/Views/ZubFloatingBarContentViewParts.h"
#include "QuorZubApp/Views/ZubFloatingBarState.h"
#include "QuorZubApp/Views/ZubFrostedGlassCapsule.h"
#include "QuorZubApp/Views/ZubFrostedGlassCard.h"
#include "QuorZubApp/Views/ZubSpinner.h"

#include "QuorKit/Design/Emblems/QuorBrandMark.h"
#include "QuorKit/Design/QuorAnimation.h"
#include "QuorKit/Design/QuorFonts.h"
#include "QuorKit/Design/QuorGlassTokens.h"
#include "QuorKit/Design/QuorPaintedWidget.h"
#include "QuorKit/Design/QuorStyledButton.h"
#include "QuorKit/Design/QuorSymbols.h"
#include "QuorKit/Design/QuorTextFit.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {
using zub_detail::PresentEffect;
using zub_detail::OneLineLabel;
using zub_detail::ceilSize;
using zub_detail::white;

// Plain-text format keeps result text from being read as rich text. The colour is set for both
// WindowText and Text, so it holds whichever role the style uses.
QLabel* makeLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

// A button of a card that may still be on its way into place: near the screen's bottom edge the
// growing bar moves up under a pointer that stays put. A release where the pointer was pressed
// is a click, wherever the button has moved since.
template <typename Button>
class SteadyClick : public Button {
public:
    using Button::Button;

protected:
    // The screen position of the press is remembered, because the widget may move before the
    // release.
    void mousePressEvent(QMouseEvent* event) override
    {
        m_pressedAt = event->globalPosition();
        Button::mousePressEvent(event);
    }

    // A move at the exact screen point of the press is only the widget sliding under a still
    // pointer. It is dropped so the base button doesn't see the pointer as having left and lift
    // the press.
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (event->globalPosition() != m_pressedAt) {
            Button::mouseMoveEvent(event);
        }
    }

    // Only a release at the press's screen point, on a button still down, whose local point now
    // misses the button, is rewritten. Example: press at screen (500, 900), then the bar grows 40
    // px up, so the release lands 40 px below the button. The release is re-sent at the button's
    // centre so the base class counts a click. Every other release passes through unchanged.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (!Button::isDown() || event->globalPosition() != m_pressedAt
            || Button::hitButton(event->position().toPoint())) {
            Button::mouseReleaseEvent(event);
            return;
        }
        QMouseEvent onButton(event->type(), QPointF(Button::rect().center()), event->scenePosition(),
                             event->globalPosition(), event->button(), event->buttons(), event->modifiers(),
                             event->pointingDevice());
        Button::mouseReleaseEvent(&onButton);
        // Hands the rewritten event's acceptance back to the real event, so propagation matches
        // what the base class decided.
        event->setAccepted(onButton.isAccepted());
    }

private:
    QPointF m_pressedAt;
};

using CardButton = SteadyClick<QuorStyledButton>;

// "Close  Esc" at the end of the result card's buttons.
class CloseKeyButton : public SteadyClick<QAbstractButton> {
public:
    CloseKeyButton(const QString& title, QWidget* parent) : SteadyClick<QAbstractButton>(parent)
    {
        setText(title);
        setObjectName(QStringLiteral("closeButton"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

    // Width is the title's advance, a 4 px gap, the advance of "Esc", and 8 px padding each side.
    // Example: a 30 px title and an 18 px "Esc" give 30 + 4 + 18 + 16 = 68. Height is the title
    // font's height plus 5 px above and below. The fonts and gaps here must match paintEvent, or
    // the text is clipped.
    QSize sizeHint() const override
    {
        const QFontMetricsF title(QuorFonts::system(11.5, QFont::Medium));
        const QFontMetricsF key(QuorFonts::monospaced(9.5, QFont::Medium));
        return ceilSize(title.horizontalAdvance(text()) + 4 + key.horizontalAdvance(QStringLiteral("Esc")) + 2 * 8,
                        title.height() + 2 * 5);
    }

protected:
    // Draws a capsule (radius half the height), then the title at x = 8 and "Esc" 4 px after the
    // title's measured width, using the same fonts sizeHint measured.
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF bounds(rect());
        painter.setPen(Qt::NoPen);
        painter.setBrush(white(0.07));
        painter.drawRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
        const QFont titleFont = QuorFonts::system(11.5, QFont::Medium);
        const double titleWidth = QFontMetricsF(titleFont).horizontalAdvance(text());
        painter.setFont(titleFont);
        painter.setPen(white(0.72));
        painter.drawText(QRectF(8, 0, titleWidth + 1, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        painter.setFont(QuorFonts::monospaced(9.5, QFont::Medium));
        painter.setPen(white(0.45));
        painter.drawText(QRectF(8 + titleWidth + 4, 0, bounds.width(), bounds.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("Esc"));
    }
};

// The QR code, sharp-edged, on white in a rounded square.
class QRCodeView : public QWidget {
public:
    QRCodeView(QImage image, QWidget* parent) : QWidget(parent), m_image(std::move(image))
    {
        setObjectName(QStringLiteral("qrImage"));
        // A 160 px square for the code plus an 8 px white margin on each side gives 176.
        setFixedSize(160 + 16, 160 + 16);
    }

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(rect()), 12, 12);
        // The image is scaled to fit 160 × 160 with its aspect ratio kept, then centred inside the
        // margin. Example: a 50 × 25 image becomes 160 × 80, drawn at (8, 48).
        const QSizeF fitted = QSizeF(m_image.size()).scaled(160, 160, Qt::KeepAspectRatio);
        const QRectF target(8 + (160 - fitted.width()) / 2, 8 + (160 - fitted.height()) / 2, fitted.width(),
                            fitted.height());
        // Smooth scaling is turned off so the code's modules keep hard edges when enlarged.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(target, m_image);
    }

private:
    QImage m_image;
};

// The dark well behind a result's text.
QWidget* textWell(QWidget* parent)
{
    return new QuorPaintedWidget(
        [](QPainter& painter, const QRectF& bounds) {
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor::fromRgbF(0, 0, 0, 0.18f));
            painter.drawRoundedRect(bounds, 10, 10);
            painter.setPen(QPen(white(0.1), 0.5));
            painter.setBrush(Qt::NoBrush);
            // The 0.5 px hairline is inset by half its width, so the whole stroke lies inside the
            // bounds. The radius shrinks by the same 0.25 to stay concentric with the fill.
            painter.drawRoundedRect(bounds.adjusted(0.25, 0.25, -0.25, -0.25), 9.75, 9.75);
        },
        parent);
}

// A thin, light scroll indicator for the dark text well.
constexpr const char* kScrollBarStyle =
    "QScrollBar:vertical { width: 6px; background: transparent; margin: 0; }"
    "QScrollBar::handle:vertical { background: rgba(255, 255, 255, 0.28); border-radius: 3px; min-height: 16px; }"
    "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
    "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }";
} // namespace

// Built once and hidden. Its title and preview are changed in place rather than rebuilt. The event
// filter routes the card's events through this view's eventFilter.
void ZubFloatingBarContentView::buildRunningCard()
{
    m_runningCard = new ZubFrostedGlassCard(16, QuorProductPalettes::groundStops(QuorProductPalette::deepCoral));
    m_runningCard->setObjectName(QStringLiteral("runningCard"));
    m_runningCard->installEventFilter(this);
    m_runningCard->setGraphicsEffect(new PresentEffect(0.97, m_runningCard));
    auto* row = new QHBoxLayout(m_runningCard);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(10);
    row->addWidget(new ZubSpinner(m_accent, m_runningCard));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Created without a parent; adding it to the layout below reparents it into the card.
    m_runningTitle = makeLabel({}, QuorFonts::system(12.5, QFont::DemiBold), QuorGlassTokens::textPrimary());
    m_runningTitle->setObjectName(QStringLiteral("runningTitle"));
    m_runningPreview = new OneLineLabel(QuorFonts::system(11), white(0.58), m_runningCard);
    m_runningPreview->setObjectName(QStringLiteral("runningPreview"));
    texts->addWidget(m_runningTitle);
    texts->addWidget(m_runningPreview);
    // Stretch 1 gives the title and preview all the width left after the spinner, so the one-line
    // preview has room to fit.
    row->addLayout(texts, 1);
    m_runningCard->hide();
}

void ZubFloatingBarContentView::rebuildResultCard(const ZubFloatingBarPresentation::ResultCard& card)
{
    // The previous card and all its buttons are deleted before the new one is built, so at most
    // one result card exists.
    if (m_resultCard) {
        delete m_resultCard;
        m_resultCard = nullptr;
    }
    // The state must hold a result here, since it is dereferenced directly. The copy is what the
    // copy and speak lambdas capture, so a click reports the result this card shows even if the
    // state moves on.
    const ZubExecutionResult result = *m_state->result();
    m_shownResult = card;
    m_shownResultValue = result;

    m_resultCard = new ZubFrostedGlassCard(16, QuorProductPalettes::groundStops(QuorProductPalette::deepCoral));
    m_resultCard->setObjectName(QStringLiteral("resultCard"));
    m_resultCard->installEventFilter(this);
    m_resultCard->setGraphicsEffect(new PresentEffect(0.97, m_resultCard));
    auto* column = new QVBoxLayout(m_resultCard);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    // Header: symbol, title, languages, duration.
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    const QColor headerColor = card.isError ? QuorGlassTokens::warning() : m_accent;
    auto* symbol = makeLabel({}, QuorFonts::system(12), headerColor);
    symbol->setObjectName(QStringLiteral("resultSymbol"));
    symbol->setPixmap(QuorSymbols::pixmap(card.headerSymbol, 12, headerColor));
    header->addWidget(symbol);
    auto* title = makeLabel(card.title, QuorFonts::system(12.5, QFont::DemiBold), QuorGlassTokens::textPrimary());
    title->setObjectName(QStringLiteral("resultTitle"));
    header->addWidget(title);
    if (card.languageCapsule) {
        auto* capsule = makeLabel(*card.languageCapsule, QuorFonts::monospaced(9.5, QFont::DemiBold), m_accent);
        capsule->setObjectName(QStringLiteral("resultLanguages"));
        capsule->setContentsMargins(6, 2, 6, 2);
        capsule->setAttribute(Qt::WA_TranslucentBackground, false);
        // The radius is half the label's hinted height, taken after the contents margins are set,
        // so the background ends in full semicircles. Example: a 16 px tall hint gives an 8 px
        // radius.
        const double radius = (capsule->sizeHint().height()) / 2.0;
        capsule->setStyleSheet(QStringLiteral("QLabel { background: rgba(%1, %2, %3, 0.14); border-radius: %4px; }")
                                   .arg(m_accent.red())
                                   .arg(m_accent.green())
                                   .arg(m_accent.blue())
                                   .arg(radius));
        header->addWidget(capsule);
    }
    header->addStretch(1);
    auto* duration = makeLabel(card.duration, QuorFonts::system(10, QFont::Medium), white(0.42));
    duration->setObjectName(QStringLiteral("resultDuration"));
    header->addWidget(duration);
    column->addLayout(header);

    // A card with a QR image shows the code beside its output and input text plus a save button.
    // Any other card shows its output in a scrollable text well.
    if (card.qrImage) {
        auto* body = new QHBoxLayout;
        body->setSpacing(14);
        body->addWidget(new QRCodeView(*card.qrImage, m_resultCard));
        auto* side = new QVBoxLayout;
        side->setSpacing(6);
        auto* output = makeLabel(card.outputText, QuorFonts::system(12, QFont::DemiBold), QuorGlassTokens::textPrimary());
        output->setObjectName(QStringLiteral("resultOutput"));
        output->setWordWrap(true);
        side->addWidget(output);
        auto* input = makeLabel(card.inputText, QuorFonts::monospaced(11), white(0.62));
        input->setObjectName(QStringLiteral("resultInput"));
        input->setWordWrap(true);
        // Caps the input text at five lines of its own font, so a long input cannot stretch the
        // card.
        input->setMaximumHeight(static_cast<int>(std::ceil(QFontMetricsF(input->font()).lineSpacing() * 5)));
        input->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        side->addWidget(input);
        side->addStretch(1);
        side->addSpacing(4);
        auto* save = new CardButton(card.saveTitle, QStringLiteral("square.and.arrow.down"),
                                    QuorGlassButtonStyle{false}, m_resultCard);
        save->setObjectName(QStringLiteral("saveQRButton"));
        // The PNG bytes are captured when the card is built. A result without QR data saves an
        // empty byte array.
        const QByteArray png = result.qrPNGData.value_or(QByteArray());
        connect(save, &QAbstractButton::clicked, this, [this, png] {
            if (m_callbacks.onSaveQRImage) {
                m_callbacks.onSaveQRImage(png);
            }
        });
        side->addWidget(save, 0, Qt::AlignLeft);
        body->addLayout(side, 1);
        column->addLayout(body);
    } else {
        auto* well = textWell(m_resultCard);
        auto* wellLayout = new QVBoxLayout(well);
        wellLayout->setContentsMargins(10, 10, 10, 10);
        // Read-only and mouse-selectable, but never focused, so keyboard input stays with the
        // surrounding view.
        auto* scroll = new QPlainTextEdit(well);
        scroll->setObjectName(QStringLiteral("resultOutput"));
        scroll->setAccessibleName(card.outputName);
        scroll->setReadOnly(true);
        scroll->setTextInteractionFlags(Qt::TextSelectableByMouse);
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setFont(QuorFonts::system(13));
        scroll->document()->setDocumentMargin(0);
        scroll->setPlainText(card.outputText);
        const QColor textColor = card.isError ? QuorGlassTokens::warning() : QuorGlassTokens::textPrimary();
        // The text colour, alpha included (three decimals), goes through the style sheet together
        // with the thin scroll bar style. The background stays transparent so the well's fill
        // shows.
        scroll->setStyleSheet(
            QStringLiteral("QPlainTextEdit { background: transparent; color: rgba(%1, %2, %3, %4); }")
                .arg(textColor.red())
                .arg(textColor.green())
                .arg(textColor.blue())
                .arg(textColor.alphaF(), 0, 'f', 3)
            + QString::fromLatin1(kScrollBarStyle));
        // Without this the viewport would paint its own background over the dark well.
        scroll->viewport()->setAutoFillBackground(false);
        // The text area grows from 80 to 144 px; longer output scrolls inside the well.
        scroll->setMinimumHeight(80);
        scroll->setMaximumHeight(144);
        wellLayout->addWidget(scroll);
        column->addWidget(well, 1);
    }

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* copy = new CardButton(card.copyTitle, QStringLiteral("doc.on.doc"), QuorPrimaryButtonStyle{}, m_resultCard);
    copy->setObjectName(QStringLiteral("copyButton"));
    connect(copy, &QAbstractButton::clicked, this, [this, result] {
        if (m_callbacks.onCopyResult) {
            m_callbacks.onCopyResult(result);
        }
    });
    buttons->addWidget(copy);
    // Cleared first so that, when this card has no replace button, syncReplaceButton has no button
    // to touch.
    m_replaceButton = nullptr;
    if (card.showsReplace) {
        auto* replace = new CardButton(card.replaceTitle, QStringLiteral("arrow.triangle.2.circlepath"),
                                       QuorGlassButtonStyle{true}, m_resultCard);
        replace->setObjectName(QStringLiteral("replaceButton"));
        const QString replacement = card.replacementText;
        connect(replace, &QAbstractButton::clicked, this, [this, replacement] {
            if (m_callbacks.onReplaceSelection) {
                m_callbacks.onReplaceSelection(replacement);
            }
        });
        buttons->addWidget(replace);
        m_replaceButton = replace;
        // Applies the current title and busy state right away, so a replace already under way
        // shows as busy on the fresh card.
        syncReplaceButton(card);
    }
    if (card.showsSpeak) {
        auto* speak = new CardButton(card.speakTitle, card.speakSymbol, QuorGlassButtonStyle{card.speakIsActive},
                                     m_resultCard);
        speak->setObjectName(QStringLiteral("speakButton"));
        connect(speak, &QAbstractButton::clicked, this, [this, result] {
            if (m_callbacks.onSpeakResult) {
                m_callbacks.onSpeakResult(result);
            }
        });
        buttons->addWidget(speak);
    }
    buttons->addStretch(1);
    auto* close = new CloseKeyButton(card.closeTitle, m_resultCard);
    connect(close, &QAbstractButton::clicked, this, [this] { call(m_callbacks.onDismiss); });
    buttons->addWidget(close);
    column->addLayout(buttons);

    // The content column is assumed to be a QVBoxLayout. The card goes in at index 2, after the
    // column's first two items.
    auto* layout = static_cast<QVBoxLayout*>(m_content->layout());
    layout->insertWidget(2, m_resultCard);
}

// Keeps the remembered card's replace title and busy flag equal to the latest presentation, since
// the card itself is not rebuilt for these fields. When no replace button is live, only that
// stored copy changes.
void ZubFloatingBarContentView::syncReplaceButton(const ZubFloatingBarPresentation::ResultCard& card)
{
    if (m_shownResult) {
        m_shownResult->replaceTitle = card.replaceTitle;
        m_shownResult->replaceIsBusy = card.replaceIsBusy;
    }
    if (!m_replaceButton) {
        return;
    }
    m_replaceButton->setText(card.replaceTitle);
    m_replaceButton->setBusy(card.replaceIsBusy);
    // Disabled while busy, so a second press cannot start another replace.
    m_replaceButton->setEnabled(!card.replaceIsBusy);
}

void ZubFloatingBarContentView::animateCardIn(QWidget* card)
{
    // The cast assumes the only graphics effect ever set on a card is the PresentEffect its
    // builder installs. A card with no effect is left as it is.
    auto* effect = static_cast<PresentEffect*>(card->graphicsEffect());
    if (effect == nullptr) {
        return;
    }
    // With animation turned off, the card jumps straight to fully presented.
    if (!QuorAnimation::enabled()) {
        effect->setProgress(1.0);
        return;
    }
    effect->setProgress(0.0);
    // The animation is parented to the card, and the connection's context is the card, so both end
    // with the card. DeleteWhenStopped frees the animation after its 240 ms run.
    auto* animation = new QVariantAnimation(card);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(240);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation, &QVariantAnimation::valueChanged, card,
            [effect](const QVariant& value) { effect->setProgress(value.toDouble()); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
