#include "QuorZubApp/ViewModels/ZubStudioViewModel.h"

#include "QuorPlatform/Pasteboard/QuorClipboard.h"
#include "QuorZubApp/Views/ZubFloatingBarController.h"

// --- Replace: pasting a result over the selection, and telling the user how it went -------------

void ZubStudioViewModel::replaceSelectionInSourceApp(const QString& replacement)
{
    // The bar stays, its Replace busy, while the user's clipboard is read to be put back afterwards
    // (a large one takes its owner seconds); dismissing it meanwhile calls the replacement off. It
    // goes before the paste keys.
    callOffPendingReplace();
    // Keys count from this click on: one pressed before the paste keys may move the selection.
    m_environment->replaceAsked();
    m_pendingReplace = std::make_shared<PendingReplace>();
    m_floatingBarController->beginReplacing();
    // Trimming took the selection's surrounding spaces and line breaks off; they go back with it.
    runReplace(QPointer<ZubStudioViewModel>(this), m_replaceMargins.around(replacement), m_lastCapturedSourceApp,
               m_pendingReplace);
}

std::function<void()> ZubStudioViewModel::barLeaver(std::shared_ptr<PendingReplace> pending)
{
    // Once the clipboard is read, the bar goes and the replacement is on its own: dismissing no
    // longer reaches it (the bar is not there to dismiss).
    return [self = QPointer<ZubStudioViewModel>(this), pending] {
        pending->clipboardRead = true;
        if (self && self->m_pendingReplace == pending) {
            self->m_pendingReplace.reset();
            self->m_floatingBarController->hide(false);
        }
    };
}

QCoro::Task<> ZubStudioViewModel::runReplace(QPointer<ZubStudioViewModel> self, QString text,
                                             std::optional<ZubStudioEnvironment::Application> sourceApp,
                                             std::shared_ptr<PendingReplace> pending)
{
    if (!self) {
        co_return;
    }
    const std::shared_ptr<ZubStudioEnvironment> environment = self->m_environment;
    const std::function<void()> leaveBar = self->barLeaver(pending);
    if (sourceApp && sourceApp->bundleID != environment->ownBundleID()) {
        environment->activate(*sourceApp);
        try {
            co_await quorSleep(sourceActivationDelay);
        } catch (const QuorCancelledError&) {
            // An interrupted wait only shortens the pause.
        }
        if (!self) {
            co_return;
        }
    }
    // Later facts may change what the first words said (a target that fetched late, or one found to
    // read every claim).
    const std::function<void(SelectionReplaceOutcome)> corrected = self->replaceCorrector();
    const SelectionReplaceOutcome outcome =
        co_await environment->replaceSelection(text, pending->callOff, leaveBar, corrected);
    if (!self) {
        co_return;
    }
    const bool calledOffWhileReading = outcome == SelectionReplaceOutcome::calledOff && !pending->clipboardRead;
    const bool nothingTouched =
        outcome == SelectionReplaceOutcome::keyboardHeld || outcome == SelectionReplaceOutcome::selectionGone;
    if (nothingTouched && !pending->clipboardRead) {
        // Nothing was sent while a menu or a held button had the keyboard, or where the selection
        // had gone: the bar stays with the result, for Replace once it is let go or the text is
        // selected again.
        const bool keptOnBar = self->m_pendingReplace == pending;
        if (keptOnBar) {
            self->m_pendingReplace.reset();
            self->m_floatingBarController->endReplacing();
        }
        self->tellReplaceOutcome(outcome, text, keptOnBar);
        co_return;
    }
    leaveBar();
    if (calledOffWhileReading) {
        if (pending->calledOffQuietly) {
            co_return;
        }
        // The user's clipboard was never touched and stays theirs; the result is kept where it
        // always is.
        self->showToast(self->text(QStringLiteral("Replace was called off: nothing was pasted, and your clipboard was "
                                                  "left as it was. The result is in the history."),
                                   QStringLiteral("Değiştirme iptal edildi: hiçbir şey yapıştırılmadı ve panonuza "
                                                  "dokunulmadı. Sonuç geçmişte.")),
                        false);
        co_return;
    }
    self->tellReplaceOutcome(outcome, text);
}

std::function<void(SelectionReplaceOutcome)> ZubStudioViewModel::replaceCorrector()
{
    return [self = QPointer<ZubStudioViewModel>(this)](SelectionReplaceOutcome outcome) {
        if (self) {
            self->tellReplaceOutcome(outcome, {});
        }
    };
}

void ZubStudioViewModel::tellReplaceOutcome(SelectionReplaceOutcome outcome, const QString& result, bool keptOnBar)
{
    switch (outcome) {
    case SelectionReplaceOutcome::pasted:
        showToast(text(QStringLiteral("Replaced selection in-place."),
                                   QStringLiteral("Seçili metin yerinde değiştirildi.")),
                  false);
        return;
    case SelectionReplaceOutcome::notFetched:
        // The watcher left it on the clipboard, which no other program took meanwhile.
        showToast(text(QStringLiteral("The result could not be pasted there; it is on the clipboard."),
                                   QStringLiteral("Sonuç oraya yapıştırılamadı; panoda duruyor.")),
                  true);
        return;
    case SelectionReplaceOutcome::unconfirmed:
        // Left on the clipboard: the program that read it is the kind that keeps clipboard history.
        showToast(text(QStringLiteral("The paste keys went out, but only a program that reads every copy "
                                      "(a clipboard manager) read the result, so it is not known whether it "
                                      "was pasted there. The result is on the clipboard."),
                                   QStringLiteral("Yapıştırma tuşları gönderildi, ancak sonucu yalnızca her kopyayı okuyan "
                                      "bir program (pano yöneticisi) okudu; bu yüzden oraya yapıştırılıp "
                                      "yapıştırılmadığı bilinmiyor. Sonuç panoda.")),
                  false);
        return;
    case SelectionReplaceOutcome::oldClipboardPasted:
        // The watcher has put the result back on the clipboard.
        showToast(text(QStringLiteral("The program there pasted what you had copied before, not the result: undo "
                                      "that there. The result is on the clipboard now."),
                       QStringLiteral("Oradaki program sonucu değil, daha önce kopyaladığınız içeriği yapıştırdı: "
                                      "orada geri alın. Sonuç şimdi panoda.")),
                  true);
        return;
    case SelectionReplaceOutcome::keyboardHeld:
    case SelectionReplaceOutcome::selectionGone:
        // Nothing was sent, and the user's clipboard was never touched.
        showToast(untouchedReplaceMessage(outcome, keptOnBar), true);
        return;
    case SelectionReplaceOutcome::calledOffByQuit:
        // Nothing goes on the clipboard: the application is on its way out, and what it leaves there
        // is the user's.
        showToast(text(QStringLiteral("Nothing was pasted: QuorZub was quitting before the paste was done. Your "
                                      "clipboard is as it was; the result is in the history."),
                       QStringLiteral("Hiçbir şey yapıştırılmadı: yapıştırma tamamlanmadan QuorZub kapanıyordu. "
                                      "Panonuz olduğu gibi; sonuç geçmişte.")),
                  true);
        return;
    case SelectionReplaceOutcome::pasteNotSeen:
        // Told "Replaced" from a read that proved nothing; the user's clipboard went back.
        showToast(text(QStringLiteral("The program there reads the clipboard by itself, and its paste of the result "
                                      "was not seen, so it may not have been pasted. The result is in the history."),
                       QStringLiteral("Oradaki program panoyu kendiliğinden okuyor ve sonucu yapıştırdığı görülmedi; "
                                      "bu yüzden yapıştırılmamış olabilir. Sonuç geçmişte.")),
                  true);
        return;
    case SelectionReplaceOutcome::targetReadOnlyAsItReadsEveryClaim:
        // The one read seen is the one it makes of every copy; later words tell how it ended.
        showToast(text(QStringLiteral("Pasting: the program there reads every copy by itself, so its paste of the "
                                      "result is awaited a few seconds more. Your clipboard comes back afterwards."),
                       QStringLiteral("Yapıştırılıyor: oradaki program her kopyayı kendiliğinden okuyor; bu yüzden "
                                      "sonucu yapıştırması birkaç saniye daha bekleniyor. Panonuz ardından geri "
                                      "gelir.")),
                  false);
        return;
    case SelectionReplaceOutcome::keyPressedBeforeThePaste:
        // Keys there would have pasted where that key left the caret; the user's clipboard is back.
        showToast(text(QStringLiteral("Nothing was pasted: a key was pressed there just before the paste, and it may "
                                      "have moved the caret or the selection. Your clipboard is as it was; the result "
                                      "is in the history."),
                       QStringLiteral("Hiçbir şey yapıştırılmadı: yapıştırmadan hemen önce orada bir tuşa basıldı ve bu "
                                      "tuş imleci ya da seçimi kaydırmış olabilir. Panonuz olduğu gibi; sonuç "
                                      "geçmişte.")),
                  true);
        return;
    case SelectionReplaceOutcome::quitBeforeThePaste:
        // The paste keys were out: the result was left for the paste the program may still make.
        showToast(text(QStringLiteral("QuorZub quit before the program there had fetched the result, so the result "
                                      "was left on the clipboard, not what you had copied: if it pastes now, it "
                                      "pastes the result (or nothing, where no clipboard manager keeps the "
                                      "clipboard). The result is in the history."),
                       QStringLiteral("Oradaki program sonucu almadan QuorZub kapandı; bu yüzden panoda "
                                      "kopyaladığınız içerik değil, sonuç bırakıldı: şimdi yapıştırırsa sonucu "
                                      "yapıştırır (panoyu tutan bir pano yöneticisi yoksa hiçbir şey yapıştırmaz). "
                                      "Sonuç geçmişte.")),
                  true);
        return;
    case SelectionReplaceOutcome::takenOver:
        // What that program put on the clipboard stays; the result may well have been pasted.
        showToast(text(QStringLiteral("Another program took the clipboard over during the paste, so it is "
                                      "not known whether the result was pasted there."),
                                   QStringLiteral("Yapıştırma sırasında panoyu başka bir program devraldı; sonucun oraya "
                                      "yapıştırılıp yapıştırılmadığı bilinmiyor.")),
                  false);
        return;
    case SelectionReplaceOutcome::noPasteKeys:
        m_environment->setClipboardText(result);
        // Keys pasted into a terminal would reach its shell; nothing is missing on this desktop.
        showToast(text(QStringLiteral("Copied to clipboard. Paste keys are not sent to terminals and "
                                      "editors with keys of their own: paste it there yourself."),
                                   QStringLiteral("Panoya kopyalandı. Yapıştırma tuşları terminallere ve kendi tuşları "
                                      "olan düzenleyicilere gönderilmez: oraya kendiniz yapıştırın.")),
                  true);
        return;
    case SelectionReplaceOutcome::calledOff:
        m_environment->setClipboardText(result);
        showToast(text(QStringLiteral("Nothing was pasted: you clicked or selected text before the paste. "
                                      "The result is on the clipboard."),
                                   QStringLiteral("Hiçbir şey yapıştırılmadı: yapıştırmadan önce tıkladınız veya metin "
                                      "seçtiniz. Sonuç panoda.")),
                  true);
        return;
    case SelectionReplaceOutcome::focusMoved:
        m_environment->setClipboardText(result);
        // The user may have switched, or another program opened a window and took the focus.
        showToast(text(QStringLiteral("Nothing was pasted: the focus moved to another window before the "
                                      "paste. The result is on the clipboard."),
                                   QStringLiteral("Hiçbir şey yapıştırılmadı: yapıştırmadan önce odak başka bir "
                                      "pencereye geçti. Sonuç panoda.")),
                  true);
        return;
    case SelectionReplaceOutcome::clipboardUnreadable:
    case SelectionReplaceOutcome::clipboardTooLarge:
    case SelectionReplaceOutcome::clipboardTooSlow:
    case SelectionReplaceOutcome::clipboardChanging:
    case SelectionReplaceOutcome::clipboardInNoReadableForm:
    case SelectionReplaceOutcome::clipboardListsTooManyFormats:
    case SelectionReplaceOutcome::clipboardFormatsUntold:
        // Putting the result on the clipboard would lose what the user had copied: it stays in the
        // history instead.
        showToast(unreadableClipboardMessage(outcome), true);
        return;
    case SelectionReplaceOutcome::anotherUnderWay:
        // The other replacement still needs the clipboard as it is.
        showToast(text(QStringLiteral("Nothing was pasted: another Replace, or the copy of a selection, "
                                      "was still under way, and your clipboard was left as it was. The "
                                      "result is in the history: try Replace again in a moment."),
                                   QStringLiteral("Hiçbir şey yapıştırılmadı: başka bir Değiştir ya da bir seçimin "
                                      "kopyalanması hâlâ sürüyordu; panonuza dokunulmadı. Sonuç "
                                      "geçmişte: biraz sonra Değiştir'i yeniden deneyin.")),
                  true);
        return;
    case SelectionReplaceOutcome::failed:
        showToast(text(QStringLiteral("Replace stopped on an error (the log says which), and your "
                                      "clipboard was left as it was or put back. The result is in the "
                                      "history."),
                                   QStringLiteral("Değiştirme bir hatayla durdu (hangisi olduğu günlükte yazıyor); "
                                      "panonuza dokunulmadı ya da eski hâline getirildi. Sonuç geçmişte.")),
                  true);
        return;
    case SelectionReplaceOutcome::unavailable:
        break;
    }
    m_environment->setClipboardText(result);
    showToast(text(QStringLiteral("Copied to clipboard (automatic paste needs selection and key access (X11))."),
                   QStringLiteral("Panoya kopyalandı (otomatik yapıştırma için seçim ve tuş erişimi (X11) gerekir).")),
                    true);
}

QString ZubStudioViewModel::untouchedReplaceMessage(SelectionReplaceOutcome outcome, bool keptOnBar) const
{
    if (outcome == SelectionReplaceOutcome::selectionGone) {
        // Keys there would have pasted at the caret, where the user did not choose.
        return keptOnBar
                   ? text(QStringLiteral("Nothing was pasted: the text you had selected there is no longer selected (the "
                                         "caret moved, the text changed, or other text is selected now). Your clipboard "
                                         "was left as it was. The result is on the bar while it shows, and in the "
                                         "history."),
                          QStringLiteral("Hiçbir şey yapıştırılmadı: orada seçtiğiniz metin artık seçili değil (imleç "
                                         "kaydı, metin değişti ya da şimdi başka bir metin seçili). Panonuza dokunulmadı. "
                                         "Sonuç, çubuk açık kaldıkça çubukta ve geçmişte."))
                   : text(QStringLiteral("Nothing was pasted: the text you had selected there is no longer selected (the "
                                         "caret moved, the text changed, or other text is selected now). Your clipboard "
                                         "was left as it was. The result is in the history."),
                          QStringLiteral("Hiçbir şey yapıştırılmadı: orada seçtiğiniz metin artık seçili değil (imleç "
                                         "kaydı, metin değişti ya da şimdi başka bir metin seçili). Panonuza dokunulmadı. "
                                         "Sonuç geçmişte."));
    }
    // Keys into a menu would choose from it.
    return keptOnBar
               ? text(QStringLiteral("Nothing was pasted: another window held the keyboard (an open menu, or a button "
                                     "held down), and the paste keys would have gone there. Your clipboard was left as "
                                     "it was. The result is on the bar while it shows, and in the history: close the "
                                     "menu or let the button go, then press Replace again."),
                      QStringLiteral("Hiçbir şey yapıştırılmadı: klavyeyi başka bir pencere tutuyordu (açık bir menü ya "
                                     "da basılı tutulan bir düğme) ve yapıştırma tuşları oraya giderdi. Panonuza "
                                     "dokunulmadı. Sonuç, çubuk açık kaldıkça çubukta ve geçmişte: menüyü kapatın ya da "
                                     "düğmeyi bırakın, sonra Değiştir'e yeniden basın."))
               : text(QStringLiteral("Nothing was pasted: another window held the keyboard (an open menu, or a button "
                                     "held down), and the paste keys would have gone there. Your clipboard is as it "
                                     "was. The result is in the history: close the menu or let the button go, then "
                                     "select the text and try again."),
                      QStringLiteral("Hiçbir şey yapıştırılmadı: klavyeyi başka bir pencere tutuyordu (açık bir menü ya "
                                     "da basılı tutulan bir düğme) ve yapıştırma tuşları oraya giderdi. Panonuz eskisi "
                                     "gibi. Sonuç geçmişte: menüyü kapatın ya da düğmeyi bırakın, sonra metni seçip "
                                     "yeniden deneyin."));
}

QString ZubStudioViewModel::unreadableClipboardMessage(SelectionReplaceOutcome outcome) const
{
    const QString advice = text(QStringLiteral("Take the result from the history, or copy something else and try "
                                               "Replace again."),
                                QStringLiteral("Sonucu geçmişten alın ya da başka bir şey kopyalayıp Değiştir'i "
                                               "yeniden deneyin."));
    QString cause;
    switch (outcome) {
    case SelectionReplaceOutcome::clipboardTooLarge:
        cause = text(QStringLiteral("Nothing was pasted: what you had copied is larger than %1 MB, too large to keep "
                                    "while pasting, so your clipboard was left as it was.")
                         .arg(quor::platform::Clipboard::maximumContentBytes / (1024 * 1024)),
                     QStringLiteral("Hiçbir şey yapıştırılmadı: kopyaladığınız içerik %1 MB'tan büyük, yapıştırırken "
                                    "saklanamayacak kadar büyük; bu yüzden panonuza dokunulmadı.")
                         .arg(quor::platform::Clipboard::maximumContentBytes / (1024 * 1024)));
        break;
    case SelectionReplaceOutcome::clipboardTooSlow:
        cause = text(QStringLiteral("Nothing was pasted: the program holding what you had copied was still handing it "
                                    "over after %1 seconds, so it could not be kept, and your clipboard was left as it "
                                    "was.")
                         .arg(quor::platform::Clipboard::contentReadLimit.count() / 1000),
                     QStringLiteral("Hiçbir şey yapıştırılmadı: kopyaladığınız içeriği tutan program %1 saniye sonra "
                                    "hâlâ onu aktarıyordu; içerik saklanamadığı için panonuza dokunulmadı.")
                         .arg(quor::platform::Clipboard::contentReadLimit.count() / 1000));
        break;
    case SelectionReplaceOutcome::clipboardChanging:
        cause = text(QStringLiteral("Nothing was pasted: what you had copied kept changing while it was read, so it "
                                    "could not be kept, and your clipboard was left as it was."),
                     QStringLiteral("Hiçbir şey yapıştırılmadı: kopyaladığınız içerik okunurken değişip durdu; içerik "
                                    "saklanamadığı için panonuza dokunulmadı."));
        break;
    case SelectionReplaceOutcome::clipboardInNoReadableForm:
        cause = text(QStringLiteral("Nothing was pasted: the program holding what you had copied offers it in no form "
                                    "that can be read, so it could not be kept, and your clipboard was left as it was."),
                     QStringLiteral("Hiçbir şey yapıştırılmadı: kopyaladığınız içeriği tutan program onu okunabilecek "
                                    "hiçbir biçimde sunmuyor; içerik saklanamadığı için panonuza dokunulmadı."));
        break;
    case SelectionReplaceOutcome::clipboardListsTooManyFormats:
        cause = text(QStringLiteral("Nothing was pasted: the program holding what you had copied lists more formats for "
                                    "it than can be read, so it could not be kept, and your clipboard was left as it "
                                    "was."),
                     QStringLiteral("Hiçbir şey yapıştırılmadı: kopyaladığınız içeriği tutan program onun için "
                                    "okunabilecek olandan çok biçim sıralıyor; içerik saklanamadığı için panonuza "
                                    "dokunulmadı."));
        break;
    case SelectionReplaceOutcome::clipboardFormatsUntold:
        cause = text(QStringLiteral("Nothing was pasted: the program holding what you had copied did not tell in which "
                                    "forms it offers it, nor gave it as text, so it could not be kept, and your "
                                    "clipboard was left as it was."),
                     QStringLiteral("Hiçbir şey yapıştırılmadı: kopyaladığınız içeriği tutan program onu hangi "
                                    "biçimlerde sunduğunu bildirmedi, metin olarak da vermedi; içerik saklanamadığı "
                                    "için panonuza dokunulmadı."));
        break;
    default:
        cause = text(QStringLiteral("Nothing was pasted: the program holding what you had copied stopped answering, so "
                                    "it could not be kept, and your clipboard was left as it was."),
                     QStringLiteral("Hiçbir şey yapıştırılmadı: kopyaladığınız içeriği tutan program yanıt vermeyi "
                                    "bıraktı; içerik saklanamadığı için panonuza dokunulmadı."));
        break;
    }
    return cause + QLatin1Char(' ') + advice;
}
