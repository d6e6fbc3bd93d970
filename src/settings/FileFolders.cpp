#include "settings/FileFolders.h"

#include "settings/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vdk {

namespace {

const QString kSection = QStringLiteral("Folders");

QString KeyOf(FileKind kind) {
    switch (kind) {
    case FileKind::Report:
        return QStringLiteral("Report");
    case FileKind::LineLog:
        return QStringLiteral("LineLog");
    case FileKind::Pdf:
        return QStringLiteral("Pdf");
    }
    return {};
}

} // namespace

QString FileFolders::Of(FileKind kind) const {
    const QString folder =
        settings_ ? settings_->ReadString(kSection, KeyOf(kind), QString()) : QString();
    // A remembered folder that has gone (a removed stick) starts in the
    // documents again rather than wherever the dialog falls back to.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : Documents();
}

void FileFolders::Remember(FileKind kind, const QString& filePath) {
    if (settings_)
        settings_->WriteString(kSection, KeyOf(kind), QFileInfo(filePath).absolutePath());
}

QString FileFolders::Documents() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace vdk
