/*
 * Gives each text of a menu an Alt-key letter that no other text of the menu uses. A first pass
 * reserves the letters that existing '&' marks already use. Each text then keeps its own '&', or
 * gets '&' before a free Latin letter, with word starts preferred. A text with no Latin letter at
 * all instead gets a bracketed letter taken from its English counterpart, or else any free letter.
 * Letters are compared in lower case throughout, so 'F' and 'f' clash.
 */
#include "base/Mnemonics.h"

#include <QSet>
#include <algorithm>

namespace vdk {

namespace {

bool IsLatinLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// The position of the letter to mark in `text`, or -1.
qsizetype Pick(const QString& text, const QSet<QChar>& taken) {
    // A letter is free if it is Latin and its lower-case form is not taken yet.
    const auto free = [&](qsizetype i) {
        return IsLatinLetter(text[i]) && !taken.contains(text[i].toLower());
    };
    // The first pass looks only at word starts (position 0, or after a character that is not a
    // letter or digit); in "Save As" with s taken, the 'A' at 5 wins over the 'a' at 1.
    for (qsizetype i = 0; i < text.size(); ++i)
        if ((i == 0 || !text[i - 1].isLetterOrNumber()) && free(i))
            return i;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (free(i))
            return i;
    return -1;
}

// Returns a null QChar when all 26 letters are taken, which WithMnemonics treats as having no
// letter.
QChar AnyFree(const QSet<QChar>& taken) {
    for (char c = 'a'; c <= 'z'; ++c)
        if (!taken.contains(QLatin1Char(c)))
            return QLatin1Char(c);
    return {};
}

bool HasLatinLetter(const QString& text) {
    return std::any_of(text.begin(), text.end(), IsLatinLetter);
}

// "ファイル" → "ファイル(&F)", before the dots of a command that asks more.
QString WithBracketedLetter(const QString& text, QChar letter) {
    const QString mark = QStringLiteral("(&") + letter.toUpper() + QLatin1Char(')');
    // Both three dots and the single ellipsis character are recognised, so the mark goes before
    // them: "ファイル..." becomes "ファイル(&F)...".
    for (const QString& dots : {QStringLiteral("..."), QStringLiteral("\u2026")})
        if (text.endsWith(dots))
            return text.chopped(dots.size()) + mark + dots;
    return text + mark;
}

} // namespace

QStringList WithMnemonics(const QStringList& texts, const QStringList& english) {
    QSet<QChar> taken;
    for (const QString& text : texts) {
        // Only the first '&' of each text counts, and an '&' at the very end marks nothing.
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        if (amp >= 0 && amp + 1 < text.size())
            taken.insert(text[amp + 1].toLower());
    }
    QStringList marked;
    marked.reserve(texts.size());
    for (const QString& text : texts) {
        // marked grows by exactly one entry per text, so its size is this text's position and
        // pairs it with english[i].
        const qsizetype i = marked.size();
        if (!text.isEmpty() && !text.contains(QLatin1Char('&')) && !HasLatinLetter(text)) {
            const QString source = i < english.size() ? english[i] : QString();
            const qsizetype at = Pick(source, taken);
            // With no English text, or no free letter in it, any free letter is used; when none is
            // left, the text drops to the plain path below, where Pick finds no Latin letter and
            // it stays unmarked.
            const QChar letter = at >= 0 ? source[at] : AnyFree(taken);
            if (!letter.isNull()) {
                taken.insert(letter.toLower());
                marked.append(WithBracketedLetter(text, letter));
                continue;
            }
        }
        // A text that already has an '&' is kept unchanged, because its letter was reserved in the
        // first pass.
        const qsizetype at = text.contains(QLatin1Char('&')) ? -1 : Pick(text, taken);
        if (at < 0) {
            marked.append(text);
            continue;
        }
        taken.insert(text[at].toLower());
        marked.append(text.left(at) + QLatin1Char('&') + text.mid(at));
    }
    return marked;
}

} // namespace vdk
