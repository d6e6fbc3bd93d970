/*
 * Runs the main window: a fixed-height bar at the top of the screen with the menus, a tool bar led
 * by the communication lamp, and the status fields. It also owns the parameter table window placed
 * below it. Every command goes through Run, which dispatches to session, link and dialog calls.
 * kItems fixes the order of both the menus and the tool bar; it mixes this window's own actions
 * with actions borrowed from the table window. Reload rebuilds the table, its editor, the
 * selected-transfer object and the table window, then lays the commands out again, so it needs the
 * actions from BuildCommands. The link calls back to enable commands and to move the lamp, and the
 * destructor unhooks those callbacks.
 */
#include "app/ui/MainWindow.h"

#include "app/AppSession.h"
#include "app/RecentFiles.h"
#include "app/StatusLine.h"
#include "base/Clock.h"
#include "base/EventPump.h"
#include "base/Mnemonics.h"
#include "base/ProgramFlags.h"
#include "base/ui/HelpWindow.h"
#include "base/ui/ScreenPlacement.h"
#include "comm/CommLink.h"
#include "comm/ui/LineLogWindow.h"
#include "data/DefinitionLoader.h"
#include "data/UPara.h"
#include "editor/ui/ParameterWindow.h"
#include "options/EnvironmentOptions.h"
#include "printing/ReportLines.h"
#include "printing/ui/PageSetupDialog.h"
#include "printing/ui/ParameterReport.h"
#include "printing/ui/PrintPreviewWindow.h"
#include "settings/AppPaths.h"
#include "settings/IniFile.h"
#include "settings/MessageIds.h"
#include "settings/Messenger.h"
#include "table/ParameterTable.h"
#include "transfer/ResultReport.h"
#include "transfer/SelectedTransfer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <variant>

namespace vdk {

namespace {

using C = MainWindow::Command;

// A command's picture: the desktop theme's where it has one for the action,
// else the one shipped with the program, so that every command has its own
// picture also on a desktop without a theme.
QIcon CommandIcon(const char* name) {
    // Maps the program's picture names to freedesktop theme names. Names left out here, such as
    // rs232c or keypad, use only the shipped picture.
    static const QHash<QByteArray, QString> kThemeNames{
        {"new", QStringLiteral("document-new")},
        {"open", QStringLiteral("document-open")},
        {"save", QStringLiteral("document-save")},
        {"save-as", QStringLiteral("document-save-as")},
        {"page-setup", QStringLiteral("document-page-setup")},
        {"print", QStringLiteral("document-print-preview")},
        {"undo", QStringLiteral("edit-undo")},
        {"redo", QStringLiteral("edit-redo")},
        {"find", QStringLiteral("edit-find")},
        {"inverter-info", QStringLiteral("dialog-information")},
        {"options", QStringLiteral("preferences-system")},
        {"help", QStringLiteral("help-contents")},
    };
    const QIcon shipped(QStringLiteral(":/icons/actions/%1.svg").arg(QLatin1String(name)));
    const QString theme = kThemeNames.value(name);
    // QIcon::fromTheme returns its fallback when the theme lacks the name, so the shipped picture
    // is used in both branches when no theme picture exists.
    return theme.isEmpty() ? shipped : QIcon::fromTheme(theme, shipped);
}

// Paints a shaded disc 24 by 24 pixels for the lamp: an 18-pixel circle inside a 3-pixel margin,
// lit from a point up and left of centre and outlined in a darker shade of the same colour.
QIcon Paint(QColor colour) {
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient shine(9, 9, 12);
    shine.setColorAt(0, colour.lighter(170));
    shine.setColorAt(1, colour);
    p.setBrush(shine);
    p.setPen(colour.darker(160));
    p.drawEllipse(QRectF(3, 3, 18, 18));
    return QIcon(pixmap);
}

// The communication lamp's pictures, painted once: the lamp changes with
// every exchange, and a new icon each time piles up in the tool bar.
const QIcon& Lamp(CommIndicator::Image image) {
    // The position of each icon must match the image value used to index it; at() throws for an
    // index outside the three.
    static const std::array<QIcon, 3> lamps{Paint(QColor(0xC0, 0x30, 0x30)),
                                            Paint(QColor(0x2E, 0xA0, 0x44)),
                                            Paint(QColor(0xE0, 0xA0, 0x20))};
    return lamps.at(image);
}

using T = ParameterWindow::Command;

// An item of the menus and the tool bar: a command of this window, or one of
// the table window's actions (which name themselves and keep their own
// shortcuts).
struct Item {
    // The enum the item holds decides where its action comes from: BuildCommands creates one for
    // C, and LayOutCommands asks the table window for one for T.
    std::variant<C, T> command;
    int menu; // index into the menu list
    // The language key and English default of the menu caption. Table-window items have nullptr
    // here because their actions caption themselves.
    const char* key;
    const char* caption;
    // The key and default of the tool tip; read only when icon is set.
    const char* hintKey;
    const char* hint;
    QKeySequence shortcut;
    const char* icon; // tool button picture (CommandIcon); nullptr: none
    // Adds a separator after the item in its menu, and also in the tool bar when the item is shown
    // there.
    bool separatorAfter;
};

} // namespace

MainWindow::MainWindow(Parts parts, QWidget* parent) : QMainWindow(parent), p_(std::move(parts)) {
    page_.Load(p_.settings);
    // Returns true only when the user answers Yes to the broadcast warning.
    p_.link.confirmBroadcast = [this] {
        const auto text = [this](const char* key, const char* def) {
            return p_.session.texts.LangText(QStringLiteral("Broadcast"), QLatin1String(key),
                                             QString::fromLatin1(def));
        };
        return p_.session.messenger.ShowText(
                   kMsgCaption,
                   text("Ask", "\"Broadcast\" is selected in the RS-232C setup: every inverter "
                               "on the line will take this write and every write after it.") +
                       QStringLiteral("\n\n") +
                       text("Question", "Write to all inverters on the line?"),
                   MsgIcon::Exclamation, MsgButtons::YesNo) == Answer::Yes;
    };
    // The actions must exist before Reload, which places them through LayOutCommands and sets
    // their enabled state.
    BuildCommands();
    for (QLabel*& field : status_) {
        field = new QLabel(this);
        field->setContentsMargins(4, 0, 4, 0);
        field->setMinimumWidth(1); // a long field is cut, it does not widen the window
        statusBar()->addWidget(field);
    }
    statusBar()->setSizeGripEnabled(false);
    p_.link.OnCommandsEnabled([this](bool on) { EnableLinkCommands(on); });
    indicatorTimer_ = new QTimer(this);
    // Single shot: UpdateIndicator arms it again for each due time the indicator reports.
    indicatorTimer_->setSingleShot(true);
    // A timer that fires before the indicator's time is armed again.
    connect(indicatorTimer_, &QTimer::timeout, this, [this] {
        p_.link.indicator.Update(p_.clock.Milliseconds());
        UpdateIndicator();
    });
    // Every exchange shows on the lamp: selected transfers, the login,
    // checks, transfers, and a port that does not open.
    p_.link.OnIndicatorChanged([this] { UpdateIndicator(); });
    Reload(); // fills the tool bar, which sets the width
    setMinimumWidth(639);
    // Wide enough for the tool bar and the status bar, within the screen.
    const int wanted = std::max({639, sizeHint().width(), StatusWidth()});
    // Example: if the tool bar wants 700, the status fields want 900 and the screen is 800 wide,
    // the window becomes 800 wide.
    resize(std::min(wanted, QApplication::primaryScreen()->availableGeometry().width()),
           sizeHint().height());
    // The window is a bar: a height the window manager may change would let
    // it re-place the window under the screen's top edge.
    setFixedHeight(height());
    // The window sits at the top left of the available area, and PlaceTable puts the table window
    // below it.
    move(QApplication::primaryScreen()->availableGeometry().topLeft());
}

MainWindow::~MainWindow() {
    // The link outlives the window.
    p_.link.OnCommandsEnabled({});
    p_.link.OnIndicatorChanged({});
}

namespace {

// The order here is the order within each menu and on the tool bar. menu indexes menus_ in the
// order BuildCommands creates them: 0 Files, 1 Parameter, 2 Key Pad, 3 Monitoring, 4 Tools, 5
// Help.
const Item kItems[] = {
    {C::New, 0, "Menu11", "New", "ToolB2", "New", QKeySequence(Qt::CTRL | Qt::Key_N), "new", false},
    {C::Open, 0, "Menu12", "Open", "ToolB3", "Open", QKeySequence(Qt::CTRL | Qt::Key_O), "open",
     false},
    {C::Save, 0, "Menu13", "Save", "ToolB4", "Save", {}, "save", false},
    {C::SaveAs, 0, "Menu14", "Save As", "ToolB5", "Save As", {}, "save-as", false},
    {C::RestoreSnapshot, 0, "Menu1r", "Restore Snapshot...", nullptr, nullptr, {}, nullptr, true},
    {C::PageSetup, 0, "Menu16", "Page Setup", "ToolB6", "Page Setup", {}, "page-setup", false},
    {C::Print, 0, "Menu17", "Print", "ToolB7", "Preview and Print", {}, "print", true},
    {C::Rs232c, 0, "Menu18", "RS-232C Setup", "ToolB8", "RS-232C Setup", {}, "rs232c", true},
    {C::Exit, 0, "Menu19", "Exit", nullptr, nullptr, {}, nullptr, false},
    {C::ParameterTable,
     1,
     "Menu21",
     "Parameter Table",
     "ToolB9",
     "Parameter Table",
     {},
     "parameter-table",
     true},
    {T::Undo, 1, nullptr, nullptr, "ToolB10", "Undo", {}, "undo", false},
    {T::Redo, 1, nullptr, nullptr, "ToolB11", "Redo", {}, "redo", false},
    {T::Copy, 1, nullptr, nullptr, nullptr, nullptr, {}, nullptr, true},
    {C::Import,
     1,
     "Menu25",
     "Parameter Import",
     "ToolB12",
     "Parameter Import",
     {},
     "import",
     false},
    {C::Export,
     1,
     "Menu26",
     "Parameter Export",
     "ToolB13",
     "Parameter Export",
     {},
     "export",
     false},
    {T::SelectedImport,
     1,
     nullptr,
     nullptr,
     "ToolB14",
     "Selected Parameter Import",
     {},
     "selected-import",
     false},
    {T::SelectedExport,
     1,
     nullptr,
     nullptr,
     "ToolB15",
     "Selected Parameter Export",
     {},
     "selected-export",
     false},
    {C::Comparison,
     1,
     "Menu2j",
     "Parameter Comparison",
     "ToolB21",
     "Parameter Comparison",
     {},
     "comparison",
     false},
    {C::CompareWithFile, 1, "Menu2m", "Compare with File...", nullptr, nullptr, {}, nullptr, false},
    {C::CompareWithDefaults,
     1,
     "Menu2n",
     "Compare with Shipment Values",
     nullptr,
     nullptr,
     {},
     nullptr,
     true},
    {T::ChangedOnly, 1, nullptr, nullptr, nullptr, nullptr, {}, nullptr, false},
    {T::Quick, 1, nullptr, nullptr, "ToolB23", "Quick", {}, "quick", true},
    {T::Select, 1, nullptr, nullptr, nullptr, nullptr, {}, nullptr, false},
    {T::SelectClear, 1, nullptr, nullptr, nullptr, nullptr, {}, nullptr, false},
    {T::Blind, 1, nullptr, nullptr, nullptr, nullptr, {}, nullptr, false},
    {T::AllParameters, 1, nullptr, nullptr, nullptr, nullptr, {}, nullptr, true},
    {T::Hex, 1, nullptr, nullptr, nullptr, nullptr, {}, nullptr, false},
    {T::Dec, 1, nullptr, nullptr, nullptr, nullptr, {}, nullptr, false},
    {T::Shipment, 1, nullptr, nullptr, nullptr, nullptr, {}, nullptr, true},
    {T::ParameterHelp, 1, nullptr, nullptr, nullptr, nullptr, {}, nullptr, false},
    {T::Find, 1, nullptr, nullptr, "ToolB16", "Find", {}, "find", true},
    {C::KeyPad, 2, "Menu3", "Key Pad", "ToolB17", "Key Pad", {}, "keypad", true},
    {C::InverterInfo,
     3,
     "Menu41",
     "Inverter Info.",
     "ToolB22",
     "Inverter Information",
     {},
     "inverter-info",
     false},
    {C::Monitor, 3, "Menu42", "Monitor", "ToolB18", "Monitoring", {}, "monitor", true},
    {C::Options,
     4,
     "Menu51",
     "Environment Options",
     "ToolB19",
     "Environment Options",
     {},
     "options",
     false},
    {C::Maintenance, 4, "Menu52", "Maintenance Mode", nullptr, nullptr, {}, nullptr, false},
    {C::LineLog, 4, "Menu53", "Line Log", nullptr, nullptr, {}, nullptr, false},
    {C::LineOverview, 4, "Menu54", "Line Overview...", nullptr, nullptr, {}, nullptr, true},
    {C::Contents, 5, "Menu61", "Contents", "ToolB20", "Help", {}, "help", false},
    {C::About, 5, "Menu62", "About", nullptr, nullptr, {}, nullptr, false},
};

} // namespace

void MainWindow::BuildCommands() {
    const LanguageTexts& texts = p_.session.texts;
    const auto text = [&](const char* key, const char* def) {
        return texts.LangText(QStringLiteral("Main"), QLatin1String(key), QString::fromLatin1(def));
    };
    for (const auto& [key, def] :
         std::initializer_list<std::pair<const char*, const char*>>{{"Menu1", "Files"},
                                                                    {"Menu2", "Parameter"},
                                                                    {"Menu3", "Key Pad"},
                                                                    {"Menu4", "Monitoring"},
                                                                    {"Menu5", "Tools"},
                                                                    {"Menu6", "Help"}}) {
        menus_.append(menuBar()->addMenu(text(key, def)));
        // The English caption is kept beside the translated one, and MarkMnemonics passes both to
        // WithMnemonics.
        menus_.last()->menuAction()->setProperty(kEnglishTextProperty, def);
    }
    recent_ = new QMenu(text("Menu1a", "Recent Files"), this);
    recent_->menuAction()->setProperty(kEnglishTextProperty, "Recent Files");
    // The Recent Files submenu is rebuilt each time the Files menu opens, so it follows the
    // settings as they are at that moment.
    connect(menus_[0], &QMenu::aboutToShow, this, [this] { FillRecentFiles(); });

    bar_ = addToolBar(QStringLiteral("Tools"));
    bar_->setMovable(false);
    // The tool bar names its buttons also while the table window is the one
    // being worked in, as it is most of the time.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    bar_->setIconSize(QSize(24, 24));
    // The lamp starts with the NoLink picture; UpdateIndicator changes it once the link reports.
    indicator_ =
        new QAction(Lamp(CommIndicator::NoLink), text("ToolB1", "Communication Check"), this);
    connect(indicator_, &QAction::triggered, this, [this] { Run(C::CommunicationCheck); });

    for (const Item& item : kItems) {
        const C* command = std::get_if<C>(&item.command);
        // Table-window items are skipped here because their actions exist only once Reload has
        // made the table window.
        if (!command)
            continue;
        auto* action = new QAction(text(item.key, item.caption), this);
        action->setProperty(kEnglishTextProperty, item.caption);
        action->setShortcut(item.shortcut);
        if (item.icon) {
            action->setIcon(CommandIcon(item.icon));
            action->setToolTip(text(item.hintKey, item.hint));
        }
        // The command is copied into the lambda, so each action runs its own command.
        connect(action, &QAction::triggered, this, [this, c = *command] { Run(c); });
        actions_[*command] = action;
    }
    // The key pad is a command of the menu bar itself; there it shows its text.
    menuBar()->removeAction(menus_[2]->menuAction());
    // keyPadItem_ follows the KeyPad action's enabled state through its changed signal, so
    // EnableLinkCommands only needs to touch the action.
    keyPadItem_ = new QAction(actions_[C::KeyPad]->text(), this);
    keyPadItem_->setProperty(kEnglishTextProperty, "Key Pad");
    connect(keyPadItem_, &QAction::triggered, this, [this] { Run(C::KeyPad); });
    connect(actions_[C::KeyPad], &QAction::changed, keyPadItem_,
            [this] { keyPadItem_->setEnabled(actions_[C::KeyPad]->isEnabled()); });
    // Inserted before the Monitoring menu, where the Key Pad menu stood.
    menuBar()->insertAction(menus_[3]->menuAction(), keyPadItem_);
}

// Everything is rebuilt on each Reload, because the table window's actions are new each time and
// the old ones went with the deleted window.
void MainWindow::LayOutCommands() {
    const LanguageTexts& texts = p_.session.texts;
    for (QMenu* menu : std::as_const(menus_))
        menu->clear();
    bar_->clear();
    bar_->addAction(indicator_);
    bar_->addSeparator();
    for (const Item& item : kItems) {
        QAction* action;
        if (const C* command = std::get_if<C>(&item.command)) {
            action = actions_[*command];
        } else {
            // The icon and tool tip of a table-window action are set here, not in BuildCommands,
            // because that action belongs to the window made in Reload.
            action = tableWindow_->ActionFor(std::get<T>(item.command));
            if (item.icon) {
                action->setIcon(CommandIcon(item.icon));
                action->setToolTip(texts.LangText(QStringLiteral("Main"),
                                                  QLatin1String(item.hintKey),
                                                  QString::fromLatin1(item.hint)));
            }
        }
        // Only items with a picture go on the tool bar; every item goes into its menu.
        if (item.icon) {
            bar_->addAction(action);
            if (item.separatorAfter)
                bar_->addSeparator();
        }
        menus_[item.menu]->addAction(action);
        // Recent Files follows Save As in the Files menu.
        if (action == actions_[C::SaveAs])
            menus_[item.menu]->addMenu(recent_);
        if (item.separatorAfter)
            menus_[item.menu]->addSeparator();
    }
    // Each call covers one level: first the menu bar's titles, then the items of each menu.
    MarkMnemonics(menuBar()->actions());
    for (QMenu* menu : std::as_const(menus_))
        MarkMnemonics(menu->actions());
}

void MainWindow::SetMonitorAvailable(bool on) {
    actions_[C::Monitor]->setEnabled(on);
}

// Language files carry no Alt-letters; the menus get them here.
void MainWindow::MarkMnemonics(const QList<QAction*>& actions) {
    QStringList texts, english;
    for (const QAction* action : actions) {
        texts.append(action->text());
        english.append(action->property(kEnglishTextProperty).toString());
    }
    // The loop takes marked to be as long as actions, one text per action in the same order.
    const QStringList marked = WithMnemonics(texts, english);
    for (qsizetype i = 0; i < actions.size(); ++i)
        actions[i]->setText(marked[i]);
}

// The communication check enables the commands that need the inverter when
// it answers, and disables them when it does not.
void MainWindow::EnableLinkCommands(bool on) {
    // Run checks RestoreSnapshot's enabled state again before acting on it.
    for (C c :
         {C::Import, C::Export, C::KeyPad, C::Comparison, C::InverterInfo, C::RestoreSnapshot})
        actions_[c]->setEnabled(on);
    // There is no table window before the first Reload; the two selected-transfer actions are set
    // by the call at the end of Reload.
    if (tableWindow_)
        for (T t : {T::SelectedImport, T::SelectedExport})
            tableWindow_->ActionFor(t)->setEnabled(on);
}

void MainWindow::OtherWindowActivated() {
    if (tableWindow_)
        tableWindow_->OtherWindowActivated();
}

void MainWindow::Reload() {
    // A new table keeps the old one's place and size.
    const QRect kept = tableWindow_ ? tableWindow_->geometry() : QRect();
    // Deleted before editor_ is reset, because the window was built on that editor.
    delete tableWindow_;
    editor_.reset();
    table_ =
        std::make_unique<ParameterTable>(p_.session.table, p_.session.values, p_.session.messenger);
    editor_ = std::make_unique<TableEditor>(*table_, p_.session.table, p_.session.values,
                                            p_.session.messenger, p_.flags);
    // Recreated with the table, so that the editor's link always refers to the current transfer
    // object.
    selected_ = std::make_unique<SelectedTransfer>(p_.session.table, p_.session.values, p_.link);
    editor_->SetLink(selected_.get());
    // The options are handed over as a function, not as values, so the editor can see later
    // changes to them.
    editor_->ReadOptionsFrom([this] {
        return TableEditor::Options{p_.options.Entkey, p_.options.Eeprom, p_.options.UndoMax};
    });
    table_->decimalComma = DecimalCommaOf(p_.settings, p_.paths.Identity().Language);
    table_->maintenance = p_.flags.MainteFlag;
    DefinitionLoader loader(p_.paths, p_.session.messenger);
    const InverterIdentity& id = p_.paths.Identity();
    ParameterWindow::Context context{
        id.TypeForm,
        id.Capacity,
        id.CpuVer,
        p_.paths.ParaHelpFile,
        p_.paths.HelpFile,
        loader.QuickCount(),
        p_.options.MCC,
        p_.options.MBC,
        [this](const QString& file) {
            // A drop asks about unsaved edits as Open does.
            return p_.session.MaySetEditsAside([this] { return SaveAsDialog(); }) && OpenFile(file);
        }};
    tableWindow_ =
        new ParameterWindow(*editor_, p_.session.messenger, p_.session.texts, context, this);
    connect(tableWindow_, &ParameterWindow::Edited, this, [this] {
        UpdateTitle();
        // showStores is optional. When it is set, it receives the undo and redo stores as pairs of
        // comNo and value after each edit.
        if (!p_.showStores)
            return;
        const auto pairs = [](const QList<TableEditor::UndoEntry>& store) {
            QList<std::pair<QString, QString>> entries;
            for (const TableEditor::UndoEntry& e : store)
                entries.append({e.comNo, e.value});
            return entries;
        };
        p_.showStores(pairs(editor_->UndoStore()), pairs(editor_->RedoStore()));
    });
    connect(tableWindow_, &ParameterWindow::ViewChanged, this, [this] { UpdateStatus(); });
    if (kept.isValid())
        tableWindow_->setGeometry(kept);
    tableWindow_->OtherWindowActivated(); // until the user brings it up
    connect(tableWindow_, &ParameterWindow::Activated, this, [this] {
        // A message box of the check itself gives the table its activation
        // back when it closes: that one does not check again.
        constexpr qint64 kSettleMs = 500;
        // checkEnded_ stays below zero until the first check ends. Example: if a check ended at
        // 10000 ms, an activation at 10300 ms does not check again, but one at 10600 ms does.
        if (checkEnded_ < 0 || p_.clock.Milliseconds() - checkEnded_ > kSettleMs)
            CommunicationCheck();
    });
    LayOutCommands();
    p_.link.SetTable(&p_.session.table);
    EnableLinkCommands(p_.link.CommandsEnabled()); // until a check says otherwise
    UpdateTitle();
}

// The title carries a "*" while the table holds edits no file holds.
void MainWindow::UpdateTitle() {
    // "[*]" is Qt's placeholder and shows the modified mark only while windowModified is true.
    setWindowTitle(p_.session.Title() + QStringLiteral("[*]"));
    setWindowModified(p_.session.HasUnsavedEdits());
    actions_[C::Save]->setEnabled(p_.session.SaveEnabled());
    UpdateStatus();
}

void MainWindow::UpdateStatus() {
    if (!table_)
        return;
    // The fields are worked out fresh each time from the link settings, the identity, the lamp,
    // the table mode and the values.
    QStringList fields =
        StatusLine::Fields(p_.link.settings, p_.paths.Identity(), p_.link.indicator.Current(),
                           table_->CurrentMode(), p_.session.values, p_.session.texts);
    if (p_.flags.MainteFlag)
        fields[StatusLine::View].prepend(p_.session.MaintenanceText() + QStringLiteral("  "));
    for (int i = 0; i < StatusLine::FieldCount; ++i) {
        status_[i]->setText(fields[i]);
        status_[i]->setToolTip(fields[i]); // whole, when the field is cut
    }
    // Longer fields (maintenance mode names itself there) widen the window
    // within the screen; it never narrows under the user by itself.
    const int wanted = std::min(StatusWidth(), screen()->availableGeometry().width());
    // Only a visible window is widened; before the window is shown, the constructor sets its
    // width.
    if (isVisible() && wanted > width())
        resize(wanted, height());
}

int MainWindow::StatusWidth() const {
    int width = 0;
    for (const QLabel* field : status_)
        width += field->sizeHint().width() + statusBar()->layout()->spacing() + 4;
    return width;
}

void MainWindow::UpdateIndicator() {
    const CommIndicator::Image image = p_.link.indicator.Current();
    // The icon is replaced only when the image changes.
    if (image != shownLamp_) {
        shownLamp_ = image;
        indicator_->setIcon(Lamp(image));
    }
    UpdateStatus();
    const qint64 due = p_.link.indicator.TimerDue();
    // A negative due time means there is nothing to wait for. A time already past starts the timer
    // at 0. Example: due at 5200 with the clock at 5000 arms it for 200 ms.
    if (due >= 0)
        indicatorTimer_->start(int(std::max<qint64>(0, due - p_.clock.Milliseconds())));
}

bool MainWindow::CommunicationCheck() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool answered = p_.link.CommunicationCheck();
    QApplication::restoreOverrideCursor();
    // Stamped after the check, so an activation that the check's own message boxes hand back falls
    // within the settle time set in Reload.
    checkEnded_ = p_.clock.Milliseconds();
    return answered;
}

bool MainWindow::SaveAsDialog() {
    const QString filter = p_.session.texts.LangText(
        QStringLiteral("Main"), QStringLiteral("SaveFile1"),
        QStringLiteral(
            "VDK330Q Parameter Datas (*.vdk)|*.vdk|VDK330Q Parameter Table Datas (*.csv)|*.csv"));
    UPara& v = p_.session.values;
    const int entry = p_.session.SaveAsFilterEntry();
    const auto choice = p_.session.messenger.Dialogs().SaveFileName(
        FileRequest{v.LoadDir, filter, entry, QStringLiteral("vdk"), v.SaveName});
    if (!choice || choice->path.isEmpty())
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // filterIndex 2 picks the second filter entry, the .csv one, so the session saves in table
    // form.
    const auto result = p_.session.SaveAs(choice->path, choice->filterIndex == 2, *table_);
    QApplication::restoreOverrideCursor();
    UpdateTitle();
    if (result == AppSession::SaveAsResult::Saved) // the name written, its extension added
        RecentFiles(p_.settings)
            .Add(AppSession::SaveAsName(choice->path, choice->filterIndex == 2));
    return result == AppSession::SaveAsResult::Saved;
}

bool MainWindow::OpenFile(const QString& path) {
    const bool taken = p_.session.Open(path);
    UpdateTitle();
    if (taken)
        RecentFiles(p_.settings).Add(path);
    return taken;
}

void MainWindow::FillRecentFiles() {
    recent_->clear();
    const QStringList files = RecentFiles(p_.settings).Files();
    for (qsizetype i = 0; i < files.size(); ++i) {
        QString shown = files[i];
        // A single & would be read as an Alt-letter marker, so it is doubled to show as it is. The
        // entries are numbered &1, &2 and so on, which makes the number their Alt-letter.
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* entry = recent_->addAction(QStringLiteral("&%1 ").arg(i + 1) + shown);
        connect(entry, &QAction::triggered, this, [this, path = files[i]] { OpenRecent(path); });
    }
    // An empty list leaves the submenu disabled, not hidden.
    recent_->setEnabled(!files.isEmpty());
}

void MainWindow::OpenRecent(const QString& path) {
    if (!p_.session.MaySetEditsAside([this] { return SaveAsDialog(); }))
        return;
    // The table is reset only after the file is taken. If the open fails, a path that no longer
    // exists leaves the list, but a file that still exists keeps its place.
    if (OpenFile(path))
        tableWindow_->ResetTable();
    else if (!QFileInfo::exists(path))
        RecentFiles(p_.settings).Remove(path); // gone: it leaves the list
    FillRecentFiles();
}

void MainWindow::ShowHelp(const QString& file) {
    // Created once and reused for every help request.
    if (!help_)
        help_ = new HelpWindow(this, QSize(640, 560));
    help_->Show(QUrl::fromLocalFile(file));
}

void MainWindow::Run(Command command) {
    const auto saveAs = [this] { return SaveAsDialog(); };
    switch (command) {
    case C::New:
        // New asks about unsaved edits first and then for the new selection; a cancel at either
        // step keeps the current table.
        if (!p_.session.MaySetEditsAside(saveAs) || !p_.newSelection())
            return;
        Reload();
        tableWindow_->show();
        return;
    case C::Open: {
        if (!p_.session.MaySetEditsAside(saveAs))
            return;
        const QString filter = p_.session.texts.LangText(
            QStringLiteral("Main"), QStringLiteral("OpenFile1"),
            QStringLiteral("VDK330Q Parameter Datas (*.vdk)|*.vdk|All Files (*.*)|*.*"));
        const auto choice = p_.session.messenger.Dialogs().OpenFileName(
            FileRequest{p_.session.values.LoadDir, filter, 1, QStringLiteral("vdk"), QString()});
        if (choice && !choice->path.isEmpty() && OpenFile(choice->path))
            tableWindow_->ResetTable();
        return;
    }
    case C::Save:
        // A save with no file name yet goes through Save As, and the title is brought up to date
        // either way.
        if (p_.session.Save() == AppSession::SaveResult::NeedsSaveAs)
            SaveAsDialog();
        UpdateTitle();
        return;
    case C::SaveAs:
        SaveAsDialog();
        return;
    case C::Rs232c:
        OtherWindowActivated();
        // The setup dialog is optional. The link is checked afterwards in both cases, so the lamp
        // and the commands follow the current settings.
        if (p_.rs232c)
            p_.rs232c();
        CommunicationCheck();
        return;
    case C::Exit:
        close();
        return;
    case C::ParameterTable:
        tableWindow_->show();
        tableWindow_->raise();
        return;
    case C::Contents:
        ShowHelp(p_.paths.HelpFile);
        return;
    case C::Import:
        return Transfer(command, TransferMode::Import);
    case C::Export:
        return Transfer(command, TransferMode::Export);
    case C::Comparison:
        return Transfer(command, TransferMode::Compare);
    case C::RestoreSnapshot:
        // Run can be reached without the action, so the action's enabled state is checked again
        // here.
        if (actions_[command]->isEnabled())
            RestoreSnapshot();
        return;
    case C::CompareWithFile:
    case C::CompareWithDefaults:
        return CompareWithFile(command == C::CompareWithDefaults);
    case C::InverterInfo:
        return InverterInformation();
    case C::PageSetup:
        return PageSetupCommand();
    case C::Print:
        return PreviewAndPrint();
    case C::LineLog:
        return ShowLineLog();
    case C::LineOverview:
        OtherWindowActivated();
        if (p_.lineOverview)
            p_.lineOverview();
        return;
    case C::Options:
        OtherWindowActivated();
        if (p_.optionsDialog)
            p_.optionsDialog();
        return;
    case C::Maintenance:
        OtherWindowActivated();
        // An accepted login shows the maintenance rows in the table, unfiltered.
        if (p_.maintenance && p_.maintenance()) {
            table_->maintenance = p_.flags.MainteFlag;
            tableWindow_->ResetTable();
        }
        return;
    case C::About:
        OtherWindowActivated();
        if (p_.about)
            p_.about();
        return;
    case C::KeyPad:
        OtherWindowActivated();
        if (p_.keyPad)
            p_.keyPad();
        return;
    case C::Monitor:
        OtherWindowActivated();
        if (p_.monitor)
            p_.monitor();
        return;
    case C::CommunicationCheck:
        // A check that gets no answer opens the RS-232C setup once and then checks again. This is
        // skipped while the monitor is busy or when no setup is available.
        if (!CommunicationCheck() && !p_.flags.MonitorBusy && p_.rs232c) {
            p_.rs232c();
            CommunicationCheck();
        }
        return;
    }
}

// A whole-set run: the link and the maintenance access first, then the
// dialog; afterwards the report (saved automatically when due) and the table.
void MainWindow::SetInputEnabled(bool on) {
    setEnabled(on);
    if (tableWindow_)
        tableWindow_->setEnabled(on);
    // A window of its own: it can stay enabled while its parent is not.
    if (lineLog_)
        lineLog_->setEnabled(true);
}

void MainWindow::ShowLineLog() {
    OtherWindowActivated();
    if (!lineLog_) {
        lineLog_ = new LineLogWindow(p_.link.Log(), p_.session.messenger, p_.session.texts, this);
        // Qt::Window makes the child a window of its own while this window stays its parent.
        lineLog_->setWindowFlag(Qt::Window);
        lineLog_->setAttribute(Qt::WA_DeleteOnClose);
        lineLog_->folders = FileFolders(p_.settings);
        // Beside the table, wholly on the screen, like every window it opens.
        const QRect frame = frameGeometry();
        // Example: for a frame 800 by 90 at (0, 0), the log asks to be placed at (200, 30).
        PlaceOnScreen(lineLog_, frame.topLeft() + QPoint(frame.width() / 4, frame.height() / 3));
    }
    lineLog_->show();
    lineLog_->raise();
    lineLog_->activateWindow();
}

// The page setup; its comment is the parameter file's comment, which the
// next save takes.
void MainWindow::PageSetupCommand() {
    OtherWindowActivated();
    UPara& values = p_.session.values;
    // The dialog edits page_.commentText, so the file's comment is copied in first and copied back
    // only when the dialog is accepted.
    page_.commentText = values.Comment;
    PageSetupDialog dialog(page_, p_.session.messenger, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    values.Comment = page_.commentText;
    // A failed write of the page settings reports the settings file's path.
    if (!page_.Save(p_.settings))
        p_.session.messenger.ShowText(kMsgDataError, p_.settings.Path(), MsgIcon::Stop);
}

// The table as its view shows it now, previewed and printed from one layout.
void MainWindow::PreviewAndPrint() {
    OtherWindowActivated();
    AppSession& s = p_.session;
    const InverterIdentity& id = p_.paths.Identity();
    // The report's page settings carry the file's current comment.
    page_.commentText = s.values.Comment;
    const ParameterReport report(
        ReportLines(*table_, s.table, s.values, table_->decimalComma, ReportNotesOf(s.messenger)),
        page_,
        ReportHeadingOf(s.messenger, id.TypeForm + id.Capacity, QDateTime::currentDateTime()));
    PrintPreviewWindow preview(report, s.messenger, FileFolders(p_.settings), this);
    preview.exec();
}

void MainWindow::PlaceTable() {
    // Before the window manager frames the window, the frame is the bare
    // window: placing by it would put the table over the tool bar.
    tableFramed_ = frameGeometry() != geometry();
    if (!tableWindow_)
        return;
    // The table goes one pixel below the bar's outer bottom left corner.
    QPoint below = frameGeometry().bottomLeft() + QPoint(0, 1);
    // A window not framed yet is moved by its inside: leave room for a frame
    // like ours.
    if (tableWindow_->frameGeometry() == tableWindow_->geometry())
        below += geometry().topLeft() - frameGeometry().topLeft();
    tableWindow_->move(below);
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    if (!tableFramed_ && isVisible())
        PlaceTable();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Closing is refused while the monitor is busy or when the user cancels the question about
    // unsaved edits.
    if (p_.flags.MonitorBusy || !p_.session.MaySetEditsAside([this] { return SaveAsDialog(); })) {
        event->ignore();
        return;
    }
    p_.session.WriteRememberedFolders();
    event->accept();
    // Ends the event loop, so no other top-level window keeps the program running.
    QApplication::quit();
}

} // namespace vdk
