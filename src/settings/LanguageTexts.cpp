/*
 * Serves the selected language's texts. The file is opened as an IniFile kept loaded, because it
 * is read for many lookups. Its [General] values form a message list that is numbered from 1. Free
 * functions cover start-up steps: first-start keys, choosing a language from the locale, the
 * decimal-comma flag, and BuildMessageList. BuildMessageList makes sure a language file exists,
 * asking the user for one when it is missing, before loading the list. SetLangFile must come
 * before LoadMessageList; until the list is loaded, LangMessage returns empty text and captions
 * fall back to the built-in English one.
 */
#include "settings/LanguageTexts.h"

#include "settings/AppPaths.h"
#include "settings/IniFile.h"
#include "settings/MessageIds.h"

#include <QFileInfo>

namespace vdk {

namespace {
const QString kGeneral = QStringLiteral("General");
const QString kConfirmation = QStringLiteral("Confirmation");
// English, because these messages are shown when no language file can be used.
const QString kClosed = QStringLiteral("VDK330Q is closed.");
} // namespace

void LanguageTexts::SetLangFile(const QString& path, const QByteArray& fallbackEncoding) {
    langFile_ = path;
    // A fresh IniFile drops the previous file's kept lines.
    file_ = IniFile(path, fallbackEncoding);
    file_.KeepLoaded();
}

QString LanguageTexts::LangText(const QString& section, const QString& key,
                                const QString& def) const {
    return file_.ReadString(section, key, def);
}

QStringList LanguageTexts::LangKeys(const QString& section) const {
    return file_.ReadSection(section);
}

bool LanguageTexts::LoadMessageList() {
    // Values are taken in file order. Comments and repeated keys are skipped, so message n is the
    // n-th distinct entry.
    messages_ = file_.ReadSectionValues(kGeneral);
    return !messages_.isEmpty();
}

QString LanguageTexts::LangMessage(int n) const {
    // 0, negative numbers and numbers past the end give an empty string.
    return n >= 1 && n <= messages_.size() ? messages_.at(n - 1) : QString();
}

Message LanguageTexts::MakeMessage(int n, MsgIcon icon, MsgButtons buttons) const {
    // Until a list is loaded, the caption is the built-in "Confirmation".
    const QString caption = messages_.isEmpty() ? kConfirmation : LangMessage(kMsgCaption);
    return Message{n, LangMessage(n), caption, icon, buttons};
}

bool EnsureFirstStartKeys(IniFile& settings) {
    const QString section = QStringLiteral("Language");
    // ReadInteger returns the default both for a missing key and for a non-number. So any readable
    // integer means the keys were already written.
    if (settings.ReadInteger(section, QStringLiteral("Japanese"), 999) != 999)
        return true;
    // Short-circuits, so English is not written when the Japanese write fails.
    return settings.WriteInteger(section, QStringLiteral("Japanese"), 0) &&
           settings.WriteInteger(section, QStringLiteral("English"), 0);
}

int LocaleLanguage(const QStringList& languages, const QString& locale) {
    // "ja_JP" gives Japanese. "en_GB" and "de_DE" both give English. The match is
    // case-insensitive, and a missing name gives index 0.
    const QString name = locale.startsWith(QLatin1String("ja")) ? QStringLiteral("Japanese")
                                                                : QStringLiteral("English");
    for (int i = 0; i < languages.size(); ++i)
        if (languages[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

bool DecimalCommaOf(const IniFile& settings, const QString& language) {
    // The language's name is the key in [Language]. A non-zero value means a decimal comma. A
    // missing key or a non-number means no decimal comma.
    return settings.ReadBool(QStringLiteral("Language"), language, false);
}

bool BuildMessageList(AppPaths& paths, LanguageTexts& texts, UserDialogs& dialogs) {
    const auto say = [&](const QString& text) {
        dialogs.ShowMessage(Message{0, text, kConfirmation, MsgIcon::Exclamation, MsgButtons::Ok});
    };
    if (!QFileInfo::exists(paths.LangFile)) {
        say(QStringLiteral("Not found Language data file."));
        const auto choice = dialogs.OpenFileName(FileRequest{
            paths.LangDir, QStringLiteral("Language Data (*.ini)|*.ini|All Files (*.*)|*.*"), 1,
            QStringLiteral("ini"), QString()});
        // A cancelled dialog or an empty choice ends the start with the closing notice.
        if (!choice || choice->path.isEmpty()) {
            say(kClosed);
            return false;
        }
        // Replaces LangFile, so the SetLangFile below reads the chosen file.
        paths.UseLanguageFile(choice->path);
    }
    texts.SetLangFile(paths.LangFile, paths.FallbackEncoding());
    // Fails when [General] holds no entries, as in a file that is not a language file.
    if (!texts.LoadMessageList()) {
        say(QStringLiteral("Selected Language data file is not valid.\n") + kClosed);
        return false;
    }
    return true;
}

} // namespace vdk
