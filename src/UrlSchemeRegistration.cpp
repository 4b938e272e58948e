/*
 * Registers the program as the handler of its URL scheme for the current user. On Windows this
 * writes registry values under HKEY_CURRENT_USER\Software\Classes. Elsewhere it writes a desktop
 * entry in the user's applications directory and a default-handler line in mimeapps.list. Each
 * path skips writing when the stored data already matches. withSchemeHandler edits the mimeapps
 * text line by line: it replaces an existing line for the key, adds one to the [Default
 * Applications] section, or appends that section.
 */
#include "src/UrlSchemeRegistration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

namespace talvo::host {

namespace {

// Quoting of one Exec argument of a desktop entry.
QString quotedExecArgument(const QString& argument)
{
    QString quoted;
    for (const QChar c : argument) {
        // Backslash-escapes the four characters that desktop entries reserve inside double quotes.
        // For example, /opt/a$b becomes "/opt/a\$b".
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        quoted += c;
    }
    // Doubled because Exec field codes begin with %; for example, /x%y becomes "/x%%y".
    quoted.replace(u'%', QStringLiteral("%%"));
    return u'"' + quoted + u'"';
}

QString readText(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as empty text, and withSchemeHandler then builds the
    // section from scratch.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void writeTextIfChanged(const QString& path, const QString& text)
{
    // Comparing first keeps repeated starts from rewriting unchanged files.
    if (readText(path) == text)
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(text.toUtf8());
    file.commit();
}

} // namespace

QString desktopEntryText(const QString& productName, const QString& programPath, const QString& scheme)
{
    // The %u field code hands a single URL to the program. NoDisplay keeps the entry out of
    // application menus.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Comment=See the future\n"
                          "Exec=%2 %u\n"
                          "Terminal=false\n"
                          "NoDisplay=true\n"
                          "MimeType=x-scheme-handler/%3;\n"
                          "Categories=Office;Finance;\n")
        .arg(productName, quotedExecArgument(programPath), scheme);
}

QString withSchemeHandler(const QString& mimeappsText, const QString& scheme, const QString& desktopFileName)
{
    const QString section = QStringLiteral("[Default Applications]");
    const QString key = QStringLiteral("x-scheme-handler/") + scheme;
    const QString entry = key + u'=' + desktopFileName;

    QStringList lines = mimeappsText.split(u'\n');
    // Dropping the empty piece left by a trailing newline stops the join from doubling it; every
    // result ends with exactly one newline.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();

    qsizetype sectionAt = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines.at(i).trimmed() == section) {
            sectionAt = i;
            break;
        }
    }
    if (sectionAt < 0) {
        // A blank line separates the new section from earlier text. Empty input gives just the
        // section line and the entry line.
        if (!lines.isEmpty())
            lines << QString();
        lines << section << entry;
        return lines.join(u'\n') + u'\n';
    }
    qsizetype insertAt = sectionAt + 1;
    // The scan stops at the next section header.
    for (qsizetype i = sectionAt + 1; i < lines.size(); ++i) {
        const QString trimmed = lines.at(i).trimmed();
        if (trimmed.startsWith(u'['))
            break;
        // Compares only the trimmed part before the first '=', so a line such as
        // "x-scheme-handler/s = old.desktop" is replaced whole.
        if (trimmed.section(u'=', 0, 0).trimmed() == key) {
            lines[i] = entry;
            return lines.join(u'\n') + u'\n';
        }
        // insertAt follows the last non-empty line of the section, so a new entry goes before any
        // blank lines that come ahead of the next section.
        if (!trimmed.isEmpty())
            insertAt = i + 1;
    }
    lines.insert(insertAt, entry);
    return lines.join(u'\n') + u'\n';
}

void registerUrlScheme(const QString& productName, const QString& scheme, const QString& programPath)
{
#ifdef Q_OS_WIN
    const QString exe = QDir::toNativeSeparators(programPath);
    QSettings classes(QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes\\") + scheme, QSettings::NativeFormat);
    // Gives the quoted program path followed by a quoted %1, which the system fills with the URL.
    const QString command = QStringLiteral("\"%1\" \"%2\"").arg(exe, QStringLiteral("%1"));
    // Returns early only when the command is unchanged; the other values are not checked again.
    if (classes.value(QStringLiteral("shell/open/command/Default")).toString() == command)
        return;
    classes.setValue(QStringLiteral("Default"), QStringLiteral("URL:%1").arg(productName));
    // An empty "URL Protocol" value marks the key as a URL protocol handler.
    classes.setValue(QStringLiteral("URL Protocol"), QString());
    classes.setValue(QStringLiteral("DefaultIcon/Default"), QStringLiteral("\"%1\",0").arg(exe));
    classes.setValue(QStringLiteral("shell/open/command/Default"), command);
#else
    const QString desktopFileName = scheme + QStringLiteral(".desktop");
    const QString applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // If either location is unknown, nothing is written.
    if (applications.isEmpty() || config.isEmpty())
        return;
    writeTextIfChanged(applications + u'/' + desktopFileName, desktopEntryText(productName, programPath, scheme));
    const QString mimeapps = config + QStringLiteral("/mimeapps.list");
    writeTextIfChanged(mimeapps, withSchemeHandler(readText(mimeapps), scheme, desktopFileName));
#endif
}

} // namespace talvo::host
