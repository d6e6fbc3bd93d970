// Alt-letters for menus whose texts come from the language files.
#include "base/Mnemonics.h"

#include <QTest>

using namespace vdk;

class TestMnemonics : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void marks_data();
    void marks();
};

// Each row holds the texts, their English counterparts by index (empty when the texts are already
// English), and the expected result, with one & before the chosen letter.
void TestMnemonics::marks_data() {
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QStringList>("english");
    QTest::addColumn<QStringList>("marked");
    QTest::newRow("first letters")
        << QStringList{"Files", "Parameter", "Tools", "Help"} << QStringList{}
        << QStringList{"&Files", "&Parameter", "&Tools", "&Help"};
    // Save reserves S, so Save As... moves on to the A of its next word; Setup has no next word
    // and takes its next free letter, e.
    QTest::newRow("a taken letter moves to the next word")
        << QStringList{"Save", "Save As...", "Setup"} << QStringList{}
        << QStringList{"&Save", "Save &As...", "S&etup"};
    // E&xit keeps its mark and reserves x, so Export takes E; Ex then finds both of its letters
    // taken and stays unmarked.
    QTest::newRow("a mark already there is kept and reserved")
        << QStringList{"E&xit", "Export", "Ex"} << QStringList{}
        << QStringList{"E&xit", "&Export", "Ex"};
    // Save As... reserves S, so 保存 takes the next letter of Save, a, as (&A); ヘルプ(&H) keeps its
    // mark, and the empty text stays empty.
    QTest::newRow("Japanese takes its English letter in brackets")
        << QStringList{"ファイル", "ヘルプ(&H)", "名前を付けて保存...", "保存", "", "終了"}
        << QStringList{"Files", "Help", "Save As...", "Save"}
        << QStringList{"ファイル(&F)", "ヘルプ(&H)", "名前を付けて保存(&S)...",
                       "保存(&A)",     "",           "終了(&B)"};
    // The - and ? signs are skipped, and the first letter after them is marked.
    QTest::newRow("signs are not letters") << QStringList{"RS-232C...", "? Info"} << QStringList{}
                                           << QStringList{"&RS-232C...", "? &Info"};
}

void TestMnemonics::marks() {
    QFETCH(QStringList, texts);
    QFETCH(QStringList, english);
    QFETCH(QStringList, marked);
    QCOMPARE(WithMnemonics(texts, english), marked);
}

QTEST_GUILESS_MAIN(TestMnemonics)
#include "tst_Mnemonics.moc"
