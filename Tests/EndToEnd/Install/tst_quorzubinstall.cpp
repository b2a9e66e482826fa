/*
 * Installs the build into a temporary prefix whose path contains a space, then checks what
 * desktops, software centres and docks read from that prefix and how the installed program answers
 * its command line. The install runs once in initTestCase, and every later test reads files under
 * m_prefix or starts m_prefix/bin/quorzub. entryKeys reads the desktop entry, and validate runs
 * outside checkers such as desktop-file-validate, appstreamcli and rsvg-convert. runInstalled
 * starts the program with no display, in folders of its own. windowClassOf asks the X server for
 * the running program's window class.
 */
#include "QuorZubApp/App/ZubAppIcon.h"
#include "QuorZubApp/App/ZubCommandLine.h"

#include "Support/QuorTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <signal.h>

namespace {
const QString kEntryName = QStringLiteral("com.tallowmer.quorzub.desktop");

// The keys of a desktop entry's main group.
QHash<QString, QString> entryKeys(const QString& path)
{
    // Every line of the file is read, so a key that appears again later replaces the earlier
    // value. A line without '=' is stored under its whole text with an empty value.
    QFile file(path);
    QHash<QString, QString> keys;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            keys.insert(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
        }
    }
    return keys;
}

// A validator's verdict on a file: its exit code and whatever it printed.
std::pair<int, QByteArray> validate(const QString& tool, QStringList arguments)
{
    // A missing tool and a tool that runs past 60 s both come back as -1 with a message, so the
    // caller's QVERIFY2 prints why it failed.
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) {
        return {-1, tool.toUtf8() + " is not installed"};
    }
    QProcess process;
    // stdout and stderr are merged, so the returned text is everything the tool printed, in order.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {-1, tool.toUtf8() + " hung"};
    }
    return {process.exitCode(), process.readAll()};
}

// The WM_CLASS (instance, class) of a top-level window of `pid` that the window manager lists.
std::optional<std::pair<QString, QString>> windowClassOf(Display* display, qint64 pid)
{
    const Atom clientList = XInternAtom(display, "_NET_CLIENT_LIST", False);
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // _NET_CLIENT_LIST holds the top-level windows the window manager manages, and up to 4096 of
    // them are read. With 32-bit format, Xlib hands back each item as a long, hence the Window
    // cast.
    if (XGetWindowProperty(display, DefaultRootWindow(display), clientList, 0, 4096, False, XA_WINDOW, &type, &format,
                           &count, &after, &data)
            != Success
        || data == nullptr) {
        return std::nullopt;
    }
    const QList<Window> windows(reinterpret_cast<const Window*>(data), reinterpret_cast<const Window*>(data) + count);
    // The window ids are copied before XFree, so the loop below does not read freed memory.
    XFree(data);
    for (const Window window : windows) {
        unsigned char* pidData = nullptr;
        if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                               &pidData)
                != Success
            || pidData == nullptr) {
            continue;
        }
        // _NET_WM_PID is also format 32, so Xlib returns it as an unsigned long.
        const auto windowPid = static_cast<qint64>(*reinterpret_cast<const unsigned long*>(pidData));
        XFree(pidData);
        XClassHint hint{nullptr, nullptr};
        // Windows of other processes, and windows with no WM_CLASS, are skipped. The first match
        // wins.
        if (windowPid != pid || XGetClassHint(display, window, &hint) == 0) {
            continue;
        }
        std::pair<QString, QString> names{QString::fromUtf8(hint.res_name), QString::fromUtf8(hint.res_class)};
        // Both strings from XGetClassHint belong to the caller and are freed once they have been
        // copied into QStrings.
        XFree(hint.res_name);
        XFree(hint.res_class);
        return names;
    }
    return std::nullopt;
}
} // namespace

// The build installed into a prefix of its own, as a user's `cmake --install` does, and the
// installed program's command line.
class TestQuorZubInstall : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    // Set in initTestCase. Every other test depends on it, so initTestCase must run first, as
    // QtTest guarantees.
    QString m_prefix;

    // exitCode stays -1 when the program timed out or did not exit normally.
    struct Run {
        int exitCode = -1;
        QByteArray out;
        QByteArray err;
    };

    // The installed program's environment, in folders of its own under `folder`.
    static QProcessEnvironment ownFolders(const QString& folder)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removing QUORZUB_RESOURCES keeps the test's own environment from steering the installed
        // program. The XDG folders point into the given folder, so runs leave nothing in the
        // user's real folders and a test can look in that folder afterwards.
        environment.remove(QStringLiteral("QUORZUB_RESOURCES"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), folder + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/config"));
        return environment;
    }

    // The installed program without a display.
    Run runInstalled(const QStringList& arguments, const QString& runtimeFolder,
                     const QString& interfaceLanguage = QStringLiteral("en")) const
    {
        QProcess process;
        QProcessEnvironment environment = ownFolders(runtimeFolder);
        // Without DISPLAY, any option that reached for a window would fail. The options tested
        // here must end before that point.
        environment.remove(QStringLiteral("DISPLAY"));
        // LANGUAGE chooses the interface language. The Turkish help check depends on it.
        environment.insert(QStringLiteral("LANGUAGE"), interfaceLanguage);
        process.setProcessEnvironment(environment);
        process.start(m_prefix + QStringLiteral("/bin/quorzub"), arguments);
        Run run;
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        // A crash yields -1 rather than Qt's meaningless exit code for a crashed process.
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = process.readAllStandardOutput();
        run.err = process.readAllStandardError();
        return run;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        // Desktop entries quote a program path with a space; the prefix has one to prove it.
        m_prefix = m_root.path() + QStringLiteral("/my prefix");
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        // QUOR_CMAKE_COMMAND comes from the build, and QUOR_BINARY_DIR names the build tree to
        // install from.
        install.start(QStringLiteral(QUOR_CMAKE_COMMAND),
                      {QStringLiteral("--install"), qEnvironmentVariable("QUOR_BINARY_DIR"), QStringLiteral("--prefix"),
                       m_prefix});
        QVERIFY(install.waitForFinished(240000));
        // On failure, the merged install output becomes the test message.
        QVERIFY2(install.exitCode() == 0, install.readAll().constData());
    }

    void desktopsFindTheEntryAndIcon()
    {
        const QString entry = m_prefix + QStringLiteral("/share/applications/") + kEntryName;
        QVERIFY(QFileInfo(entry).isFile());
        const auto [entryCode, entryVerdict] = validate(QStringLiteral("desktop-file-validate"), {entry});
        // Warnings fail the test too: the validator must exit 0 and print nothing.
        QVERIFY2(entryCode == 0 && entryVerdict.trimmed().isEmpty(), entryVerdict.constData());

        const QHash<QString, QString> keys = entryKeys(entry);
        const QString program = m_prefix + QStringLiteral("/bin/quorzub");
        // The Exec line must be exactly the quoted program path. Without quotes, the space in the
        // prefix would split it into two arguments.
        QCOMPARE(keys.value(QStringLiteral("Exec")), QLatin1Char('"') + program + QLatin1Char('"'));
        QVERIFY(QFileInfo(program).isExecutable());
        // The program finds its resources beside it.
        QVERIFY(QFileInfo::exists(m_prefix + QStringLiteral("/share/quorzub/ai-models-default.json")));
        QVERIFY(QFileInfo::exists(m_prefix + QStringLiteral("/share/quorzub/release-log.jsonl")));

        // Every size panels, menus and docks look for, each drawn at its own size, and the
        // scalable drawing.
        const QString icon = keys.value(QStringLiteral("Icon"));
        const QString theme = m_prefix + QStringLiteral("/share/icons/hicolor/");
        for (const int size : ZubAppIcon::themeSizes) {
            // QImageReader::size reads only the header. A missing file gives an invalid size, so
            // the QCOMPARE fails for that size.
            QImageReader reader(theme + QStringLiteral("%1x%1/apps/").arg(size) + icon + QStringLiteral(".png"), "png");
            QCOMPARE(reader.size(), QSize(size, size));
        }
        const QString scalable = theme + QStringLiteral("scalable/apps/") + icon + QStringLiteral(".svg");
        QFile svg(scalable);
        QVERIFY(svg.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&svg);
        // The first element must be the svg root. The loop below then reads to the end so that any
        // XML error later in the file is caught.
        QVERIFY(xml.readNextStartElement());
        QCOMPARE(xml.name(), QStringLiteral("svg"));
        while (!xml.atEnd()) {
            xml.readNext();
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // Rendered as GTK desktops render it, the drawing looks like the bitmap of that size.
        QTemporaryDir scratch;
        const QString rendered = scratch.filePath(QStringLiteral("scalable.png"));
        const auto [renderCode, renderOutput] =
            validate(QStringLiteral("rsvg-convert"), {QStringLiteral("-w"), QStringLiteral("64"), QStringLiteral("-h"),
                                                      QStringLiteral("64"), QStringLiteral("-o"), rendered, scalable});
        QVERIFY2(renderCode == 0, renderOutput.constData());
        const QImage fromSvg = QImage(rendered).convertToFormat(QImage::Format_ARGB32);
        const QImage fromPng = QImage(theme + QStringLiteral("64x64/apps/") + icon + QStringLiteral(".png"))
                                   .convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(fromSvg.size(), fromPng.size());
        double difference = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                const QRgb a = fromSvg.pixel(x, y);
                const QRgb b = fromPng.pixel(x, y);
                // Sums the absolute difference of all four channels for every pixel.
                difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b))
                    + std::abs(qBlue(a) - qBlue(b)) + std::abs(qAlpha(a) - qAlpha(b));
            }
        }
        // The bitmaps put the emblem on whole pixels and the renderers antialias edges their own way,
        // which comes to about 3 levels in 255 on average; a wrong shape or colour is far above.
        QVERIFY2(difference / (64 * 64 * 4) < 6, qPrintable(QString::number(difference / (64 * 64 * 4))));
    }

    // What software centres read: valid, about this entry, and at the installed version.
    void softwareCentresKnowTheProgram()
    {
        const QString metainfo = m_prefix + QStringLiteral("/share/metainfo/com.tallowmer.quorzub.metainfo.xml");
        const auto [code, verdict] = validate(QStringLiteral("appstreamcli"), {QStringLiteral("validate"),
                                                                               QStringLiteral("--no-net"), metainfo});
        QVERIFY2(code == 0, verdict.constData());

        QFile file(metainfo);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QHash<QString, QString> firsts;
        while (!xml.atEnd()) {
            // Elements carrying an xml:lang attribute are translations and are skipped. Only
            // untranslated start elements count.
            if (xml.readNext() != QXmlStreamReader::StartElement || !xml.attributes().value(QStringLiteral("xml:lang")).isEmpty()) {
                continue;
            }
            const QString name = xml.name().toString();
            // The first release listed is taken as the installed version.
            if (name == QStringLiteral("release") && !firsts.contains(name)) {
                firsts.insert(name, xml.attributes().value(QStringLiteral("version")).toString());
            } else if ((name == QStringLiteral("id") || name == QStringLiteral("launchable")) && !firsts.contains(name)) {
                // readElementText moves the reader to the element's end tag, and only the first id
                // and the first launchable are kept.
                firsts.insert(name, xml.readElementText());
            }
        }
        QVERIFY(!xml.hasError());
        QCOMPARE(firsts.value(QStringLiteral("id")) + QStringLiteral(".desktop"), kEntryName);
        QCOMPARE(firsts.value(QStringLiteral("launchable")), kEntryName);
        QTemporaryDir runtime;
        const Run version = runInstalled({QStringLiteral("--version")}, runtime.path());
        // --version must print "QuorZub <first release version> (", so the metainfo and the
        // program cannot disagree on the version.
        QVERIFY2(version.out.startsWith("QuorZub " + firsts.value(QStringLiteral("release")).toUtf8() + " ("),
                 version.out.constData());
    }

    // Docks and task bars tie the running window to its launcher by the entry's StartupWMClass.
    void windowClassMatchesTheEntry()
    {
        const QString startupClass = entryKeys(m_prefix + QStringLiteral("/share/applications/") + kEntryName)
                                         .value(QStringLiteral("StartupWMClass"));
        QVERIFY(!startupClass.isEmpty());
        QTemporaryDir home;
        QProcess running;
        QProcessEnvironment environment = ownFolders(home.path());
        environment.insert(QStringLiteral("HOME"), home.path());
        // Forces the X11 platform, since windowClassOf reads properties through Xlib.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // The same folder serves as XDG_RUNTIME_DIR, which the XDG base directory spec requires to
        // be mode 0700. Qt warns about any other mode.
        QFile::setPermissions(home.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        running.setProcessEnvironment(environment);
        running.setProcessChannelMode(QProcess::MergedChannels);
        running.start(m_prefix + QStringLiteral("/bin/quorzub"), {});
        QVERIFY(running.waitForStarted(10000));
        // SIGTERM asks for an orderly exit. If the program is still running after 10 s it is
        // killed. This guard is declared before the display guard, so it runs after the display is
        // closed.
        const auto stop = qScopeGuard([&running] {
            ::kill(static_cast<pid_t>(running.processId()), SIGTERM);
            if (!running.waitForFinished(10000)) {
                running.kill();
                running.waitForFinished();
            }
        });
        Display* display = XOpenDisplay(nullptr);
        QVERIFY2(display != nullptr, "an X display is part of the test environment");
        const auto close = qScopeGuard([display] { XCloseDisplay(display); });
        std::optional<std::pair<QString, QString>> names;
        QElapsedTimer clock;
        clock.start();
        // Polls every 50 ms until a window turns up, the program exits, or 60 s pass. On failure,
        // the program's merged output is shown.
        while (!names && running.state() == QProcess::Running && clock.elapsed() < 60000) {
            QTest::qWait(50);
            names = windowClassOf(display, running.processId());
        }
        QVERIFY2(names.has_value(), running.readAll().constData());
        // Docks compare the class part of WM_CLASS, not the instance part, with StartupWMClass.
        QCOMPARE(names->second, startupClass);
    }

    // Qt's own X11 options still reach Qt; ours and mistakes are decided before any display.
    void commandLineDecisions()
    {
        const auto parse = [](QStringList arguments) {
            // parse expects argv as a program receives it, so the program name goes first.
            arguments.prepend(QStringLiteral("quorzub"));
            return ZubCommandLine::parse(arguments).action;
        };
        using Action = ZubCommandLine::Action;
        QCOMPARE(parse({}), Action::run);
        // Qt's single-dash X11 options must not be rejected as unknown.
        QCOMPARE(parse({QStringLiteral("-platform"), QStringLiteral("xcb"), QStringLiteral("-display"), QStringLiteral(":1")}),
                 Action::run);
        QCOMPARE(parse({QStringLiteral("-v")}), Action::printAndExit);
        QCOMPARE(parse({QStringLiteral("-h")}), Action::printAndExit);
        QCOMPARE(parse({QStringLiteral("-x")}), Action::failAndExit);
        // --display takes a value, so on its own it fails rather than running.
        QCOMPARE(parse({QStringLiteral("--display")}), Action::failAndExit); // its value is missing
        // The hint names the program as it was started: ./run.sh's is not on the PATH.
        const ZubCommandLine bad =
            ZubCommandLine::parse({QStringLiteral("build/release/bin/quorzub"), QStringLiteral("--bogus")});
        // The hint repeats argv[0] exactly as given, path included.
        QVERIFY2(bad.text.endsWith(QStringLiteral("\nTry: build/release/bin/quorzub --help\n")), qPrintable(bad.text));
    }

    void versionHelpAndBadOptionsEndAtOnce()
    {
        QTemporaryDir runtime;
        const Run version = runInstalled({QStringLiteral("--version")}, runtime.path());
        QCOMPARE(version.exitCode, 0);
        // The installed version is fixed at 1.0.0 here.
        QVERIFY2(version.out.startsWith("QuorZub 1.0.0 ("), version.out.constData());
        const Run help = runInstalled({QStringLiteral("--help")}, runtime.path());
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.contains("--version"));
        // Help must begin with the usage line and include an Options heading.
        QVERIFY2(help.out.startsWith("Usage: quorzub") && help.out.contains("\nOptions:\n"), help.out.constData());
        // Every heading follows the interface language, not only our own lines.
        const Run turkish = runInstalled({QStringLiteral("--help")}, runtime.path(), QStringLiteral("tr"));
        QCOMPARE(turkish.exitCode, 0);
        const QString turkishHelp = QString::fromUtf8(turkish.out);
        // The usage and Options headings, and the --version description, must all appear in
        // Turkish, and no English "Usage" may remain.
        QVERIFY2(turkishHelp.startsWith(QStringLiteral("Kullanım: quorzub")) && turkishHelp.contains(QStringLiteral("\nSeçenekler:\n"))
                     && turkishHelp.contains(QStringLiteral("Sürümü göster ve çık.")) && !turkishHelp.contains(QStringLiteral("Usage")),
                 turkish.out.constData());

        // Both an unknown option and a stray positional argument must fail with a positive exit
        // code, and the error must name the offending word.
        for (const QStringList& bad : {QStringList{QStringLiteral("--bogus")}, QStringList{QStringLiteral("stray")}}) {
            const Run run = runInstalled(bad, runtime.path());
            QVERIFY(run.exitCode > 0);
            QVERIFY2(run.err.contains(bad.constFirst().toUtf8()), run.err.constData());
            // Quoted for a shell: the prefix has a space.
            QVERIFY2(run.err.contains("Try: '" + m_prefix.toUtf8() + "/bin/quorzub' --help\n"), run.err.constData());
        }
        // None of them started an instance: no instance socket, no log.
        QCOMPARE(QDir(runtime.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }
};

QUOR_TEST_GUILESS_MAIN(TestQuorZubInstall)
#include "tst_quorzubinstall.moc"
