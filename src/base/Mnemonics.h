#pragma once

#include <QStringList>

namespace vdk {

// The dynamic property of a menu's action that holds its English text, from
// which a text without Latin letters takes its Alt-letter.
inline constexpr char kEnglishTextProperty[] = "englishText";

// The texts of one menu (or of the menu bar) with an Alt-letter each: the
// first letter of a word not taken yet, else any letter not taken. A text
// without Latin letters (Japanese menus) gets the letter its English text
// (`english`, same order, may be shorter) would get, after it in brackets:
// "ファイル(&F)". Texts that already carry a "&" stay as they are.
QStringList WithMnemonics(const QStringList& texts, const QStringList& english = {});

} // namespace vdk
