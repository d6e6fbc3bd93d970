#pragma once

#include <QString>

namespace vdk {

class IniFile;

// Kinds of file whose save dialogs remember their own folder. Parameter and
// monitor files keep theirs in their own settings.
enum class FileKind { Report, LineLog, Pdf };

// The folder a file dialog of each kind starts in: the last one a file of
// that kind was chosen in, else the user's documents folder, never the
// program's own data folder. Made without settings it remembers nothing.
class FileFolders {
public:
    FileFolders() = default;
    explicit FileFolders(IniFile& settings) : settings_(&settings) {}

    QString Of(FileKind kind) const;
    // The folder of `filePath` becomes the kind's folder.
    void Remember(FileKind kind, const QString& filePath);

    // The user's documents folder, or the home folder where there is none.
    static QString Documents();

private:
    IniFile* settings_ = nullptr;
};

} // namespace vdk
