/*
 * Turns quorzub's command-line arguments into a ZubCommandLine that holds an action and a text to
 * print. Qt's X11 and QApplication options are registered as hidden options, so they parse without
 * error while the help lists only help and version. Checks run in a fixed order: a parse failure
 * first, then help, then version, then stray positional arguments. Any other input returns the
 * result as default-constructed. User-facing text goes through quorText, which takes an English
 * and a Turkish form, and failures end with a hint to run the program with --help.
 */
#include "QuorZubApp/App/ZubCommandLine.h"

#include "QuorKit/Localization/QuorLocalization.h"
#include "QuorKit/Utilities/QuorAppVersion.h"
#include "QuorKit/Utilities/QuorBundle.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QRegularExpression>

#include <algorithm>

namespace {
// Options of Qt's X11 platform and of QApplication that take a value; they are consumed there.
const QStringList kQtValueOptions = {
    QStringLiteral("platform"),      QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
    QStringLiteral("plugin"),        QStringLiteral("qwindowgeometry"),    QStringLiteral("qwindowicon"),
    QStringLiteral("qwindowtitle"),  QStringLiteral("display"),            QStringLiteral("geometry"),
    QStringLiteral("style"),         QStringLiteral("stylesheet"),         QStringLiteral("session"),
    QStringLiteral("name"),          QStringLiteral("title"),              QStringLiteral("visual"),
};
// Options of the same kind that take no value.
const QStringList kQtFlagOptions = {
    QStringLiteral("reverse"), QStringLiteral("nograb"), QStringLiteral("dograb"), QStringLiteral("sync"),
    QStringLiteral("widgetcount"),
};

// Formatted as "QuorZub <shortVersion> (<buildNumber>)" followed by a newline.
QString versionLine()
{
    const QuorAppVersion version =
        QuorAppVersion::current(QuorBundle::main(), QStringLiteral("1.0.0"), QStringLiteral("100"));
    return QStringLiteral("QuorZub ") + version.shortVersion + QStringLiteral(" (") + version.buildNumber
        + QStringLiteral(")\n");
}

// The parser's own help has English headings that no translation of ours reaches; this one is
// written in the interface language throughout, in the same layout.
QString helpText(const QString& description, const QList<QCommandLineOption>& options)
{
    // names[i] belongs to options[i]: the second loop pairs them by index.
    QStringList names;
    qsizetype width = 0;
    for (const QCommandLineOption& option : options) {
        QStringList spelled;
        for (const QString& name : option.names()) {
            // One-letter names get a single dash and longer names two. For help this gives "-h,
            // --help".
            spelled << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
        }
        names << spelled.join(QStringLiteral(", "));
        // width is the longest spelled name. With help (10 characters) and version (13), width is
        // 13, so "-h, --help" is padded with three spaces.
        width = std::max(width, names.constLast().size());
    }
    QString text = quorText(QStringLiteral("Usage: quorzub [options]"), QStringLiteral("Kullanım: quorzub [seçenekler]"))
        + QLatin1Char('\n') + description + QStringLiteral("\n\n")
        + quorText(QStringLiteral("Options:"), QStringLiteral("Seçenekler:")) + QLatin1Char('\n');
    for (qsizetype i = 0; i < options.size(); ++i) {
        // Two spaces of indent, the padded names, a two-space gap and then the description, so all
        // descriptions start in one column.
        text += QStringLiteral("  ") + names[i].leftJustified(width) + QStringLiteral("  ") + options[i].description()
            + QLatin1Char('\n');
    }
    return text;
}

// The program as it was started (arguments[0]: ./run.sh starts build/release/bin/quorzub, which is
// not on the PATH), quoted for a shell where it needs to be.
QString invokedProgram(const QStringList& arguments)
{
    // value(0) gives an empty string when there are no arguments, and the plain name is used
    // instead.
    QString program = arguments.value(0);
    if (program.isEmpty()) {
        return QStringLiteral("quorzub");
    }
    // A name made only of these characters is printed unquoted.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./+,:@%=-]+$"));
    if (plain.match(program).hasMatch()) {
        return program;
    }
    // Wraps the name in single quotes and turns each embedded quote into '\'' (close, escaped
    // quote, reopen). For example, it's becomes 'it'\''s'. program is a local copy, so arguments
    // is left unchanged.
    return QLatin1Char('\'') + program.replace(QLatin1Char('\''), QStringLiteral("'\\''")) + QLatin1Char('\'');
}

// With an empty valueName the option is a flag; with one it consumes the next value.
void addHidden(QCommandLineParser& parser, const QString& name, const QString& valueName = {})
{
    QCommandLineOption option(name, QString(), valueName);
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
}
} // namespace

ZubCommandLine ZubCommandLine::parse(const QStringList& arguments)
{
    QCommandLineParser parser;
    // Qt's own options are words after a single dash: -display :1, not -d -i -s ...
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        quorText(QStringLiteral("Acts on the text you select in any application: a bar of actions appears "
                                "next to the pointer. Starting it again while it runs brings its studio "
                                "window to the front."),
                 QStringLiteral("Herhangi bir uygulamada seçtiğiniz metin üzerinde çalışır: imlecin yanında "
                                "bir aksiyon çubuğu belirir. Çalışırken yeniden başlatmak stüdyo penceresini "
                                "öne getirir.")));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  quorText(QStringLiteral("Show this help and exit."),
                                           QStringLiteral("Bu yardımı göster ve çık.")));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     quorText(QStringLiteral("Show the version and exit."),
                                              QStringLiteral("Sürümü göster ve çık.")));
    parser.addOption(help);
    parser.addOption(version);
    // Registering these lets something like -display :1 parse instead of failing as an unknown
    // option.
    for (const QString& name : kQtValueOptions) {
        addHidden(parser, name, QStringLiteral("value"));
    }
    for (const QString& name : kQtFlagOptions) {
        addHidden(parser, name);
    }

    ZubCommandLine result;
    // The hint names the program as it was invoked, so it can be pasted back into the same shell.
    const QString helpCommand = invokedProgram(arguments) + QStringLiteral(" --help");
    const QString tryHelp = quorText(QStringLiteral("Try: %1"), QStringLiteral("Şunu deneyin: %1")).arg(helpCommand);
    if (!parser.parse(arguments)) {
        result.action = Action::failAndExit;
        const QStringList unknown = parser.unknownOptionNames();
        // An unknown option is named with its dashes restored, and only the first one is reported.
        // Other failures, such as a missing value, use the parser's own text.
        const QString reason = unknown.isEmpty()
            ? parser.errorText()
            : quorText(QStringLiteral("Unknown option: "), QStringLiteral("Bilinmeyen seçenek: "))
                + (unknown.constFirst().size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + unknown.constFirst();
        result.text = QStringLiteral("quorzub: ") + reason + QLatin1Char('\n') + tryHelp + QLatin1Char('\n');
        return result;
    }
    // Help is checked before version, so when both are given only the help is printed.
    if (parser.isSet(help)) {
        result.action = Action::printAndExit;
        result.text = helpText(parser.applicationDescription(), {help, version});
        return result;
    }
    if (parser.isSet(version)) {
        result.action = Action::printAndExit;
        result.text = versionLine();
        return result;
    }
    // Any positional argument fails, but only the first is named in the message.
    if (!parser.positionalArguments().isEmpty()) {
        result.action = Action::failAndExit;
        result.text = QStringLiteral("quorzub: ")
            + quorText(QStringLiteral("Unexpected argument: "), QStringLiteral("Beklenmeyen argüman: "))
            + parser.positionalArguments().constFirst() + QLatin1Char('\n') + tryHelp + QLatin1Char('\n');
    }
    return result;
}
