/*
 * Checks the pure rules of SelectionWatcherService without any input events: when a mouse release
 * ends a selection gesture, which application identifiers are excluded, and when the fallback path
 * is skipped. The release tests fill a ClickState by hand with a press point and time, then call
 * releaseQualifies. That call reads the press and the previous release stored in the same state.
 * As the assertions show, it also clears the press and records the new release for the next call.
 */
#include "Support/QuorTestSupport.h"

#include "QuorZubCore/Services/SelectionWatcher/SelectionWatcherService.h"

#include <QtTest>

using Clicks = SelectionWatcherService::ClickState;

namespace {
// A press at `from` and its release at `to`, `duration` seconds later, with system click count 1.
bool pressAndRelease(Clicks& state, QPointF from, double pressTime, QPointF to, double releaseTime, int clickCount = 1)
{
    // The press is written straight into the state; releaseQualifies then measures this release
    // against it and against any release left by an earlier call on the same state.
    state.mouseDownScreenPoint = from;
    state.mouseDownTimestamp = pressTime;
    return SelectionWatcherService::releaseQualifies(state, clickCount, releaseTime, to);
}
} // namespace

class SelectionWatcherRulesTest : public QObject {
    Q_OBJECT

private slots:
    void dragNeedsMoreThanEightPointsInUnderEightSeconds()
    {
        Clicks state;
        // Exactly 8 points of travel in 0.5 s is not enough: the distance must exceed 8.
        QVERIFY(!pressAndRelease(state, {100, 100}, 50.0, {108, 100}, 50.5));
        // Whether or not it qualified, the release consumed the press point.
        QVERIFY(!state.mouseDownScreenPoint.has_value());
        QVERIFY(pressAndRelease(state, {100, 100}, 60.0, {108.1, 100}, 60.5));
        QVERIFY(pressAndRelease(state, {0, 0}, 70.0, {6, 6}, 77.9)); // 8.49 pt diagonally
        // 100 points of travel no longer count once the press is held 8.0 s, though 7.9 s did
        // above.
        QVERIFY(!pressAndRelease(state, {0, 0}, 80.0, {100, 0}, 88.0));
    }

    void releaseWithoutRecordedPressOnlyFiresThroughClickRules()
    {
        // The press landed on an ignored location, so no press point exists.
        Clicks state;
        state.lastMouseUpTimestamp = 10.0;
        state.lastMouseUpPoint = {0, 0};
        // Ten seconds after the stored release and about 424 points from it is too late and too
        // far for a click, and without a press no drag can be measured.
        QVERIFY(!SelectionWatcherService::releaseQualifies(state, 1, 20.0, {300, 300}));
        // Fires only because the previous call stored its release at 20.0 and (300, 300): 0.3 s
        // later and 5 points away is a quick second click.
        QVERIFY(SelectionWatcherService::releaseQualifies(state, 1, 20.3, {303, 304}));
    }

    void systemMultiClicksFireRegardlessOfTimingAndDistance()
    {
        Clicks state;
        state.lastMouseUpTimestamp = 5.0;
        // Click counts of 2 and 3 qualify although the stored release is 95 s old and the second
        // click sits 490 points from the first.
        QVERIFY(pressAndRelease(state, {10, 10}, 100.0, {10, 10}, 100.01, 2));
        QVERIFY(pressAndRelease(state, {500, 10}, 200.0, {500, 10}, 200.01, 3));
        QCOMPARE(state.lastMouseUpTimestamp, 200.01);
        QCOMPARE(state.lastMouseUpPoint, QPointF(500, 10));
    }

    void quickSecondClickFiresOnlyInsideGapWindowAndRadius()
    {
        struct Case {
            double gap;
            QPointF offset;
            bool fires;
        };
        const QList<Case> cases{
            {0.3, {3, 4}, true},    {0.01, {3, 4}, false}, {0.5, {3, 4}, false},   {0.019, {1, 0}, false},
            {0.025, {1, 0}, true},  {0.415, {1, 0}, true}, {0.425, {1, 0}, false}, {0.3, {12, 0}, false},
            {0.3, {11.9, 0}, true},
        };
        for (const Case& sample : cases) {
            Clicks state;
            // The first click has no earlier release to pair with and does not move, so it never
            // fires; it only sets the reference release at 40.05.
            QVERIFY(!pressAndRelease(state, {200, 200}, 40.0, {200, 200}, 40.05));
            const QPointF second = QPointF(200, 200) + sample.offset;
            // Each second press comes 0.03 s before its release, so only the gap and the offset
            // vary: the cases bracket the window between 0.019 and 0.025 s and between 0.415 and
            // 0.425 s, and the radius between 11.9 and 12 points, with (3, 4) being 5 points.
            const bool fired = pressAndRelease(state, second, 40.05 + sample.gap - 0.03, second, 40.05 + sample.gap);
            QVERIFY2(fired == sample.fires, qPrintable(QStringLiteral("gap %1, offset %2").arg(sample.gap).arg(sample.offset.x())));
            // Whether or not it fired, this release is what the next one is measured against.
            QCOMPARE(state.lastMouseUpPoint, second);
        }
    }

    void dragFiresInsideGapWindowEvenWhenFarFromPreviousRelease()
    {
        Clicks state;
        QVERIFY(!pressAndRelease(state, {0, 0}, 1.0, {0, 0}, 1.05));
        // This press, 0.05 s after the last release, lies 300 points from it, outside any click
        // radius, yet the 100-point drag in 0.2 s fires: nearness in time to the last release does
        // not block a drag.
        QVERIFY(pressAndRelease(state, {300, 0}, 1.1, {400, 0}, 1.3));
    }

    void exclusionByBundleIdentifier()
    {
        const std::optional<QString> own = QStringLiteral("com.example.watcher");
        const QSet<QString> excluded{QStringLiteral("org.gnome.terminal"), QStringLiteral("Org.KDE.Konsole")};
        const auto isExcluded = [&](const std::optional<QString>& identifier) {
            return SelectionWatcherService::isBundleIDExcluded(identifier, own, excluded);
        };
        // A missing or empty identifier is never excluded.
        QVERIFY(!isExcluded(std::nullopt));
        QVERIFY(!isExcluded(QString()));
        // The caller's own identifier matches ignoring case.
        QVERIFY(isExcluded(QStringLiteral("COM.example.Watcher")));
        // The last check shows this identifier is excluded with no own identifier and an empty
        // set, so the service excludes it by itself, ignoring case.
        QVERIFY(isExcluded(QStringLiteral("com.tallowmer.QuorZub")));
        QVERIFY(isExcluded(QStringLiteral("org.gnome.Terminal")));
        // A member the caller did not lower-case still matches, ignoring case.
        QVERIFY(isExcluded(QStringLiteral("org.kde.konsole")));
        // Only whole identifiers match, not prefixes.
        QVERIFY(!isExcluded(QStringLiteral("org.gnome.terminal.extra")));
        QVERIFY(SelectionWatcherService::isBundleIDExcluded(QStringLiteral("com.tallowmer.quorzub"), std::nullopt, {}));
    }

    void fallbackIsSkippedForSecureAndControlRoles()
    {
        // Either argument alone can block the fallback: a button as the first, or a secure text
        // field as the second even when the first is an ordinary text field.
        QVERIFY(SelectionWatcherService::shouldSkipFallback(QStringLiteral("AXButton"), std::nullopt));
        QVERIFY(SelectionWatcherService::shouldSkipFallback(QStringLiteral("AXTextField"), QStringLiteral("AXSecureTextField")));
        QVERIFY(!SelectionWatcherService::shouldSkipFallback(QStringLiteral("AXTextArea"), std::nullopt));
        // Without a focused element (always, on X11) nothing blocks the fallback.
        QVERIFY(!SelectionWatcherService::shouldSkipFallback(std::nullopt, std::nullopt));
    }
};

QUOR_TEST_GUILESS_MAIN(SelectionWatcherRulesTest)
#include "tst_selectionwatcherrules.moc"
