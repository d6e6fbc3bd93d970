// Where save dialogs start: the documents first, then the last folder used
// for that kind of file, kept across runs, never a folder that has gone.
#include "TempTree.h"
#include "settings/FileFolders.h"
#include "settings/IniFile.h"

#include <QDir>
#include <QStandardPaths>
#include <QTest>

using namespace vdk;

class TestFileFolders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Test mode moves the standard writable locations, the documents folder among them, to a test
    // location, so the test never reads or writes the user's own folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void eachKindRemembersItsOwnFolderAcrossRuns();
};

void TestFileFolders::eachKindRemembersItsOwnFolderAcrossRuns() {
    TempTree tree;
    const QString ini = tree.Path() + QStringLiteral("/VDK330Q.ini");
    QDir(tree.Path()).mkpath(QStringLiteral("reports"));
    QDir(tree.Path()).mkpath(QStringLiteral("gone"));
    {
        IniFile settings(ini);
        FileFolders folders(settings);
        QCOMPARE(folders.Of(FileKind::Report), FileFolders::Documents());
        QVERIFY(FileFolders::Documents() != QCoreApplication::applicationDirPath());
        folders.Remember(FileKind::Report, tree.Path() + QStringLiteral("/reports/a.txt"));
        folders.Remember(FileKind::Pdf, tree.Path() + QStringLiteral("/gone/b.pdf"));
    }
    // The folder remembered for PDFs is deleted here, so on the next run that kind falls back to
    // the documents.
    QVERIFY(QDir(tree.Path() + QStringLiteral("/gone")).removeRecursively());
    IniFile settings(ini);
    const FileFolders folders(settings);
    QCOMPARE(folders.Of(FileKind::Report), tree.Path() + QStringLiteral("/reports"));
    // No folder was ever remembered for line logs, so it starts in the documents as well.
    QCOMPARE(folders.Of(FileKind::LineLog), FileFolders::Documents());
    QCOMPARE(folders.Of(FileKind::Pdf), FileFolders::Documents());
}

QTEST_GUILESS_MAIN(TestFileFolders)
#include "tst_FileFolders.moc"
