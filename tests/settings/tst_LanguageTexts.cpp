// Language texts: the message list is positional, a missing language file is
// offered to be picked by hand, and a fresh settings file gets two languages.
#include "ScriptedDialogs.h"
#include "TempTree.h"
#include "settings/AppPaths.h"
#include "settings/IniFile.h"
#include "settings/LanguageTexts.h"

#include <QTest>

using namespace vdk;

class TestLanguageTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void messageListIsPositional();
    void textsFallBackToDefaults();
    void missingLanguageFile_data();
    void missingLanguageFile();
    void firstStartWritesTwoLanguages();
    void decimalCommaFromSettings();
};

void TestLanguageTexts::messageListIsPositional() {
    TempTree t;
    LanguageTexts texts;
    // Keys out of numeric order, an empty value, and a gap: position counts.
    texts.SetLangFile(t.Write("lng/X.ini", "[General]\r\nMessage2=Second\r\nMessage1=First\r\n"
                                           "Message3=\r\nMessage5=Fifth\r\n[Main]\r\nA=b\r\n"),
                      "windows-1252");
    // Only the [General] section fills the list, and in file order: Message2's text comes first,
    // Message3's empty value keeps its place, and the missing Message4 leaves no hole, giving four
    // entries.
    QVERIFY(texts.LoadMessageList());
    QCOMPARE(texts.MessageList(), (QStringList{"Second", "First", "", "Fifth"}));
    // LangMessage counts from one: number 2 is the second entry, "First"; numbers 0 and 5 fall
    // outside the four entries and give an empty string.
    QCOMPARE(texts.LangMessage(2), QStringLiteral("First"));
    QCOMPARE(texts.LangMessage(4), QStringLiteral("Fifth"));
    QCOMPARE(texts.LangMessage(5), QString());
    QCOMPARE(texts.LangMessage(0), QString());
    // The caption is entry 1 ("Second") and the text is the numbered entry, so number 4 gives
    // "Fifth".
    const Message m = texts.MakeMessage(4, MsgIcon::Stop, MsgButtons::YesNo);
    QCOMPARE(m.caption, QStringLiteral("Second"));
    QCOMPARE(m.text, QStringLiteral("Fifth"));
    QCOMPARE(m.number, 4);
}

void TestLanguageTexts::textsFallBackToDefaults() {
    TempTree t;
    LanguageTexts texts;
    texts.SetLangFile(t.Write("X.ini", "[Main]\r\nFile=&Datei\r\n"), "windows-1252");
    QCOMPARE(texts.LangText("Main", "File", "&File"), QStringLiteral("&Datei"));
    // A key that the loaded file lacks gives the caller's default, just as a file that is missing
    // does below.
    QCOMPARE(texts.LangText("Main", "Edit", "&Edit"), QStringLiteral("&Edit"));
    texts.SetLangFile(t.Path("missing.ini"), "windows-1252");
    QCOMPARE(texts.LangText("Main", "File", "&File"), QStringLiteral("&File"));
    // The file is kept between texts, but a changed file is read again: at
    // once, with the same size, and once it appears.
    const QString path = t.Write("Y.ini", "[Main]\r\nFile=Aaaa\r\n");
    texts.SetLangFile(path, "windows-1252");
    QCOMPARE(texts.LangText("Main", "File", "&File"), QStringLiteral("Aaaa"));
    t.Write("Y.ini", "[Main]\r\nFile=Bbbb\r\n");
    QCOMPARE(texts.LangText("Main", "File", "&File"), QStringLiteral("Bbbb"));
    texts.SetLangFile(t.Path("later.ini"), "windows-1252");
    QCOMPARE(texts.LangText("Main", "File", "&File"), QStringLiteral("&File"));
    t.Write("later.ini", "[Main]\r\nFile=Cccc\r\n");
    QCOMPARE(texts.LangText("Main", "File", "&File"), QStringLiteral("Cccc"));
}

void TestLanguageTexts::missingLanguageFile_data() {
    QTest::addColumn<QString>("picked"); // "" = cancel
    QTest::addColumn<bool>("started");
    QTest::addColumn<QStringList>("texts");
    // Cancel shows the not-found message and then the closing one; a picked file whose [General]
    // holds no messages is refused with its own closing text.
    QTest::newRow("cancel closes")
        << "" << false << QStringList{"Not found Language data file.", "VDK330Q is closed."};
    QTest::newRow("picked file is used")
        << "other/Mine.ini" << true << QStringList{"Not found Language data file."};
    QTest::newRow("picked file without messages closes")
        << "other/Empty.ini" << false
        << QStringList{"Not found Language data file.",
                       "Selected Language data file is not valid.\nVDK330Q is closed."};
}

void TestLanguageTexts::missingLanguageFile() {
    QFETCH(QString, picked);
    QFETCH(bool, started);
    QFETCH(QStringList, texts);
    TempTree t;
    t.Write("other/Mine.ini", "[General]\r\nMessage1=Caption\r\n");
    t.Write("other/Empty.ini", "[Main]\r\nA=b\r\n");
    // The temporary program folder has no lng folder, so English's language file is missing and
    // BuildMessageList has to ask for one.
    AppPaths paths(t.Path(), t.Path("VDK330Q.ini"));
    paths.SelectLanguage("English");
    ScriptedDialogs dialogs;
    if (!picked.isEmpty())
        dialogs.files.enqueue(t.Path(picked));
    LanguageTexts lang;
    QCOMPARE(BuildMessageList(paths, lang, dialogs), started);
    QStringList shown;
    // Every message shown must carry the same fixed caption, "Confirmation".
    for (const Message& m : dialogs.messages) {
        shown.append(m.text);
        QCOMPARE(m.caption, QStringLiteral("Confirmation"));
    }
    QCOMPARE(shown, texts);
    QCOMPARE(dialogs.messages.first().icon, MsgIcon::Exclamation);
    // Exactly one file request is made, and it starts in the lng folder under the program folder.
    QCOMPARE(dialogs.fileRequests.size(), 1);
    QCOMPARE(dialogs.fileRequests.first().directory, t.Path("lng"));
    QCOMPARE(dialogs.fileRequests.first().filter,
             QStringLiteral("Language Data (*.ini)|*.ini|All Files (*.*)|*.*"));
    if (started) {
        // The language folder follows the picked file for this run, while the settings file is
        // never created.
        QCOMPARE(paths.LangDir, t.Path("other"));
        QCOMPARE(lang.LangMessage(1), QStringLiteral("Caption"));
        QVERIFY(!QFile::exists(t.Path("VDK330Q.ini"))); // the settings are not changed
    }
}

void TestLanguageTexts::firstStartWritesTwoLanguages() {
    TempTree t;
    IniFile settings(t.Path("VDK330Q.ini"));
    // On a file that does not exist yet, EnsureFirstStartKeys writes a Language section with
    // Japanese first and English second.
    QVERIFY(EnsureFirstStartKeys(settings));
    QCOMPARE(settings.ReadSection("Language"), (QStringList{"Japanese", "English"}));
    // English is set to 1 so that the second call can be seen to leave an existing value alone.
    QVERIFY(settings.WriteInteger("Language", "English", 1));
    QVERIFY(EnsureFirstStartKeys(settings)); // a second start changes nothing
    QCOMPARE(settings.ReadInteger("Language", "English", 0), 1);
    // A fresh file assumes the documented line settings.
    QCOMPARE(settings.ReadInteger("Comms", "Baudrate", 3), 3);
}

void TestLanguageTexts::decimalCommaFromSettings() {
    TempTree t;
    // The decimal comma follows the language's integer under [Language]: 1 for Deutsch gives true,
    // while 0 and a missing key give false.
    const IniFile settings(t.Write("VDK330Q.ini", "[Language]\r\nDeutsch=1\r\nEnglish=0\r\n"));
    QVERIFY(DecimalCommaOf(settings, "Deutsch"));
    QVERIFY(!DecimalCommaOf(settings, "English"));
    QVERIFY(!DecimalCommaOf(settings, "Missing"));
}

QTEST_GUILESS_MAIN(TestLanguageTexts)
#include "tst_LanguageTexts.moc"
