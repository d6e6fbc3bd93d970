#pragma once

#include "TempTree.h"
#include "settings/AppPaths.h"
#include "settings/IniFile.h"

// A program folder with the shipped definitions and the settings file
// `ini` (none when empty), as the program finds them at a start.
struct ShippedStart {
    explicit ShippedStart(const QByteArray& ini = {}) {
        tree.CopyTree(QStringLiteral(VDK_SHARE_DIR "/dat"), "dat");
        if (!ini.isEmpty())
            tree.Write("VDK330Q.ini", ini);
    }
    TempTree tree;
    vdk::AppPaths paths{tree.Path(), tree.Path("VDK330Q.ini")};
    vdk::IniFile settings{paths.SettingsFile};
};
