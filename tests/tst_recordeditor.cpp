// The device record editor on its own: form, setters and getters, field rules.
#include "core/choosers.h"
#include "core/preferencesdialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Looks a widget up by object name among all descendants and stops the whole test run with qFatal
// when it is absent, so callers can use the pointer without a null check; with two matches,
// whichever findChild returns first is used.
template <typename T>
T *child(const QWidget &dialog, const char *name)
{
    T *widget = dialog.findChild<T *>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

QLineEdit *edit(const QWidget &dialog, const char *name)
{
    return child<QLineEdit>(dialog, name);
}

// The text of a rich-text tool tip's one paragraph, blanks as written.
QString plainToolTip(const QWidget *widget)
{
    // Plain tool tips come back unchanged; rich ones must have their text in one
    // <body><p>…</p></body> run on a single line, because the regular expression's dot does not
    // cross line breaks.
    const QString tip = widget->toolTip();
    if (!tip.startsWith(QLatin1String("<html>")))
        return tip;
    const QRegularExpressionMatch paragraph =
        QRegularExpression(QStringLiteral("<body><p>(.*)</p></body>")).match(tip);
    // Returning the whole tip behind a marker makes the QCOMPARE fail while still printing what
    // the widget really carries.
    if (!paragraph.hasMatch())
        return QStringLiteral("(not one paragraph) ") + tip;
    // Inner tags such as a colour span are removed but blanks are kept, so an expected text with
    // two spaces in a row only matches if the markup has them too.
    return paragraph.captured(1).remove(QRegularExpression(QStringLiteral("<[^>]*>")));
}

// The colour a rich-text tool tip shows `part` in (invalid when it is not there).
QColor toolTipColourOf(const QWidget *widget, const QString &part)
{
    // Letting QTextDocument parse the HTML resolves span styles into character formats instead of
    // matching colour text by hand.
    QTextDocument document;
    document.setHtml(widget->toolTip());
    // find returns the first occurrence of the text, or a null cursor when it is not in the tip.
    const QTextCursor found = document.find(part);
    if (found.isNull())
        return QColor();
    const QTextCharFormat format = found.charFormat();
    // A fragment with no explicit foreground is shown in the default text colour, reported here as
    // black.
    return format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : QColor(Qt::black);
}

// A real mouse click emits clicked and toggled as a user would, which the setters used elsewhere
// do not; the dialog generally has to be shown for the click to land.
void click(const QWidget &dialog, const char *name)
{
    QTest::mouseClick(child<QAbstractButton>(dialog, name), Qt::LeftButton);
}

// Fields that a PC Kodi does not use.
const char *const deviceFields[] = {"daddr", "port", "packagename", "data_root"};

} // namespace

// Each private slot is a test function; a slot ending in _data supplies the rows its partner runs
// once each, and cleanup runs after every test function.
class TstRecordEditor : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void formTextsToolTipsAndPlaces_data();
    void formTextsToolTipsAndPlaces();
    void kodiFieldsDecideWidthAndVisibility_data();
    void kodiFieldsDecideWidthAndVisibility();
    void widgetsBelowTheVisibleAreaTakeNoFocus_data();
    void widgetsBelowTheVisibleAreaTakeNoFocus();
    void enterSavesEscapeCancels_data();
    void enterSavesEscapeCancels();
    void settersWithRulesOfTheirOwn();
    void setPackageChecksItsMediaButton_data();
    void setPackageChecksItsMediaButton();
    void setOsTypeZeroOnFreshDialogRunsNoRule();
    void usbEmptiesAndRestoresPort();
    void doubleClickCopiesConnectedDevice_data();
    void doubleClickCopiesConnectedDevice();
    void packagePresets();
    void pcOperatingSystemsDisableDeviceFields_data();
    void pcOperatingSystemsDisableDeviceFields();
    void wsaAndScopedOverride();
    void folderChoosers_data();
    void folderChoosers();
};

// The chooser hooks capture locals of the test that set them, so the hook is cleared after each
// test before those locals are gone.
void TstRecordEditor::cleanup()
{
    setChooserHookForTesting(nullptr);
}

void TstRecordEditor::formTextsToolTipsAndPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QRect>("place"); // placed by a layout: none; width 0: size not fixed

    // An x of -1 marks widgets placed by a layout, whose position is not checked; rows with a real
    // place but width 0 have only their top-left compared.
    const QRect none(-1, -1, 0, 0);
    QTest::newRow("label_5") << "label_5" << "Connected devices" << "" << QRect(30, 26, 115, 16);
    QTest::newRow("listDevicesp") << "listDevicesp" << "" << "Double-click to copy value to address field"
                                  << QRect(30, 50, 150, 100);
    QTest::newRow("devlab") << "devlab" << "Description" << "" << none;
    QTest::newRow("description") << "description" << "" << "Enter a general description for your device. "
                                 << none;
    QTest::newRow("label_11") << "label_11" << "IP Address" << "Enter or Paste IP or USB Address" << none;
    QTest::newRow("daddr") << "daddr" << ""
                           << "Enter the serial number or IP address for your device. You may also enter a device "
                              "name if you have one set up with your router."
                           << none;
    QTest::newRow("label_12") << "label_12" << "Scrcpy arg" << "Enter or Paste IP or USB Address" << none;
    QTest::newRow("scrcpy") << "scrcpy" << "" << "Scrcpy argument for this device" << none;
    QTest::newRow("pfolderButton") << "pfolderButton" << "Pull Folder" << "Override global folder for pulled files"
                                   << none;
    QTest::newRow("pulldir") << "pulldir" << "" << "Pulled files are put in this folder" << none;
    QTest::newRow("label_6") << "label_6" << "Port" << "" << none;
    QTest::newRow("port") << "port" << "5555" << "Port for IP connections. Defaults to 5555" << none;
    QTest::newRow("isusb") << "isusb" << "USB Connection" << "Check this box for USB connections" << none;
    QTest::newRow("saveButton") << "saveButton" << "Save" << "Save data to database" << none;
    QTest::newRow("cancelButton") << "cancelButton" << "Cancel" << "Close rhis dialog" << none;
    QTest::newRow("kodi2") << "kodi2" << "Package name" << "" << none;
    QTest::newRow("packagename") << "packagename" << "" << "Package name for your Media Center  software" << none;
    QTest::newRow("kodi3") << "kodi3" << "Kodi partition" << "" << none;
    QTest::newRow("filepathButton") << "filepathButton" << "File Path" << "" << none;
    QTest::newRow("filepath") << "filepath" << ""
                              << "Enter the file path for your Media Center.  This is combined with Package Name, "
                                 "e.g.  org.xbmc.kodi/files/.kodi"
                              << none;
    // The combo box has a fixed geometry, so both its position and its 100 by 20 size are
    // compared.
    QTest::newRow("ostypeBox") << "ostypeBox" << "" << "Choose Kodi's operating system" << QRect(50, 510, 100, 20);
    QTest::newRow("disableroot") << "disableroot" << "Disable root" << "Disable root for misbehaving su installations"
                                 << QRect(20, 550, 0, 0);
    QTest::newRow("mediaBox") << "mediaBox" << "Media Center" << "" << QRect(30, 600, 0, 0);
    QTest::newRow("kodiButton") << "kodiButton" << "Kodi" << "Kodi media center" << none;
    QTest::newRow("spmcButton") << "spmcButton" << "SPMC" << "SPMC media center" << none;
    QTest::newRow("otherButton") << "otherButton" << "Other" << "Fill in file path and package name" << none;
    QTest::newRow("scoped") << "scoped" << "SS Override"
                            << "Android 11 and later typically use scoped storage. Check this to override scoped "
                               "storage if your Android 11 (or greater)device does not implement it."
                            << QRect(170, 610, 0, 0);
    QTest::newRow("wsa") << "wsa" << "WSA"
                         << "Windows Subsystem for Android: changes IP to 127.0.0.1 and port to 58526"
                         << QRect(190, 640, 0, 0);
    QTest::newRow("listkodirootBox") << "listkodirootBox" << "" << "" << QRect(350, 610, 150, 100);
    // A fresh dialog, before setVersion, shows this default version text.
    QTest::newRow("versionLabel") << "versionLabel" << "vantrel version: 9999" << "" << QRect(180, 690, 0, 0);
}

// Builds a Kodi-view dialog for each row, reads the widget's visible text according to its kind,
// then compares that text, the tool tip stripped of markup, and any fixed place.
void TstRecordEditor::formTextsToolTipsAndPlaces()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(QRect, place);

    // The second constructor argument chooses the Kodi view, as kodiFieldsDecideWidthAndVisibility
    // shows.
    preferencesDialog dialog(nullptr, true);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Device Record"));
    // Unlike child, a missing widget here fails only this row through QVERIFY.
    const QWidget *widget = dialog.findChild<QWidget *>(name);
    QVERIFY(widget);
    QString shown;
    // Lists and combo boxes match none of these casts, so their rows must expect empty text.
    if (auto *label = qobject_cast<const QLabel *>(widget))
        shown = label->text();
    else if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        shown = button->text();
    else if (auto *box = qobject_cast<const QGroupBox *>(widget))
        shown = box->title();
    else if (auto *line = qobject_cast<const QLineEdit *>(widget))
        shown = line->text();
    QCOMPARE(shown, text);
    QCOMPARE(plainToolTip(widget), toolTip);
    if (name == QLatin1String("wsa")) {
        // The port is shown in green.
        const QColor port = toolTipColourOf(widget, QStringLiteral("58526"));
        // The port must be clearly green: for #00aa00, green 170 is more than twice the larger of
        // red and blue, which are 0.
        QVERIFY2(port.green() > 2 * qMax(port.red(), port.blue()), qPrintable(port.name()));
    }
    // Negative x is the layout sentinel; width 0 means only the position is fixed.
    if (place.x() >= 0) {
        QCOMPARE(widget->pos(), place.topLeft());
        if (place.width() > 0)
            QCOMPARE(widget->size(), place.size());
    }
}

void TstRecordEditor::kodiFieldsDecideWidthAndVisibility_data()
{
    QTest::addColumn<bool>("kodiFields");
    QTest::addColumn<int>("width");
    // The Kodi view is 540 wide and the plain view 275; both are 425 high.
    QTest::newRow("kodi view") << true << 540;
    QTest::newRow("plain view") << false << 275;
}

void TstRecordEditor::kodiFieldsDecideWidthAndVisibility()
{
    QFETCH(bool, kodiFields);
    QFETCH(int, width);

    preferencesDialog dialog(nullptr, kodiFields);
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    QCOMPARE(dialog.minimumSize(), QSize(width, 425));
    QCOMPARE(dialog.maximumSize(), QSize(width, 425));
    QVERIFY(!(dialog.windowFlags() & Qt::WindowContextHelpButtonHint));
    QCOMPARE(edit(dialog, "port")->placeholderText(), QStringLiteral("5555"));
    // isVisibleTo works before show, so the hidden state set by the constructor can be read on a
    // dialog never put on screen.
    for (const char *name : {"ostypeBox", "filepath", "filepathButton", "kodi2", "kodi3", "packagename", "data_root"})
        QVERIFY2(child<QWidget>(dialog, name)->isVisibleTo(&dialog) == kodiFields, name);
    // Several of these sit below y 425, such as disableroot at 550, so being visible here means
    // not hidden, not within the dialog's fixed height.
    for (const char *name : {"description", "daddr", "port", "isusb", "disableroot", "scoped", "wsa", "mediaBox"})
        QVERIFY2(child<QWidget>(dialog, name)->isVisibleTo(&dialog), name);
    // That hidden fields are still filled and read is shown by the plain-view
    // record of tst_records, which stores their defaults.
}

void TstRecordEditor::widgetsBelowTheVisibleAreaTakeNoFocus_data()
{
    QTest::addColumn<bool>("kodiFields");
    QTest::addColumn<QStringList>("tabOrder"); // from the description field round to it
    // Stops common to both views, in Tab order; each view then ends at the device list before Tab
    // wraps back to the description field.
    const QStringList left = {"daddr", "scrcpy", "pfolderButton", "pulldir", "port", "isusb", "saveButton",
                              "cancelButton"};
    QTest::newRow("Kodi view") << true
                               << left + QStringList{"packagename", "data_root", "filepathButton", "filepath",
                                                     "listDevicesp"};
    // In the plain view the Kodi-only fields are hidden, so Tab goes straight from Cancel to the
    // device list.
    QTest::newRow("plain view") << false << left + QStringList{"listDevicesp"};
}

// Controls below the visible area are set and read, but a user who cannot see
// them must not reach or change them from the keyboard.
void TstRecordEditor::widgetsBelowTheVisibleAreaTakeNoFocus()
{
    QFETCH(bool, kodiFields);
    QFETCH(QStringList, tabOrder);

    preferencesDialog dialog(nullptr, kodiFields);
    // Two entries give the device list something that the arrow keys could move through.
    dialog.setDeviceList({QStringLiteral("SERIAL1"), QStringLiteral("192.168.1.5:5555")});
    dialog.setPackage(QStringLiteral("org.xbmc.kodi"));
    dialog.setFilePath(QStringLiteral("/files/.kodi"));
    dialog.setDataRoot(QStringLiteral("/sdcard/"));
    dialog.setAddress(QStringLiteral("10.0.0.5"));
    // The dialog must be shown and exposed for keyboard focus and Tab handling to work.
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    const char *const below[] = {"ostypeBox", "disableroot", "kodiButton", "spmcButton", "otherButton",
                                 "scoped", "wsa", "listkodirootBox"};
    // 425 is the fixed dialog height, so every one of these controls lies outside what the user
    // can see.
    for (const char *name : below)
        QVERIFY2(child<QWidget>(dialog, name)->mapTo(&dialog, QPoint(0, 0)).y() >= 425, name);

    // Tab from the description field until the focus comes back round; at each
    // stop the arrow keys, which switch a choice or a preset where one has the focus.
    QWidget *start = edit(dialog, "description");
    start->setFocus();
    QStringList reached;
    // At most 40 Tabs, so a focus chain that never returns to the description field fails the
    // compare instead of looping forever.
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focus = QApplication::focusWidget();
        // The starting field is not recorded; the list holds only the stops after it.
        if (focus == start)
            break;
        reached << focus->objectName();
        // The arrow keys would change a combo box's index, a radio button's choice or a list row,
        // so pressing them at every stop shows that no hidden control is reached.
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Right, Qt::Key_Left})
            QTest::keyClick(focus, key);
        focus->setFocus(); // an arrow may have moved it among buttons
    }
    QCOMPARE(reached, tabOrder);

    // The values set before showing must be unchanged after all the key presses: the Kodi preset
    // checked, OS type 0, and the root, override and WSA boxes clear.
    QCOMPARE(dialog.getPackage(), QStringLiteral("org.xbmc.kodi"));
    QCOMPARE(dialog.getFilePath(), QStringLiteral("/files/.kodi"));
    QCOMPARE(dialog.getDataRoot(), QStringLiteral("/sdcard/"));
    QCOMPARE(dialog.getAddress(), QStringLiteral("10.0.0.5"));
    QCOMPARE(dialog.getOsType(), QStringLiteral("0"));
    QVERIFY(!dialog.getDisableRoot());
    QVERIFY(child<QRadioButton>(dialog, "kodiButton")->isChecked());
    QVERIFY(!child<QCheckBox>(dialog, "scoped")->isChecked() && !child<QCheckBox>(dialog, "wsa")->isChecked());
}

void TstRecordEditor::enterSavesEscapeCancels_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    // Return in each of the four ordinary line edits must accept the dialog.
    for (const char *field : {"description", "daddr", "pulldir", "port"})
        QTest::addRow("Enter in %s", field) << field << int(Qt::Key_Return) << int(QDialog::Accepted);
    // The keypad Enter key in the scrcpy field is checked as well.
    QTest::newRow("keypad Enter") << "scrcpy" << int(Qt::Key_Enter) << int(QDialog::Accepted);
    QTest::newRow("Escape") << "daddr" << int(Qt::Key_Escape) << int(QDialog::Rejected);
}

void TstRecordEditor::enterSavesEscapeCancels()
{
    QFETCH(QString, field);
    QFETCH(int, key);
    QFETCH(int, result);

    // The hook counts chooser calls and would fill the field with the current folder, so a folder
    // button pressed by Enter shows in two ways.
    int choosers = 0;
    setChooserHookForTesting([&choosers](const ChooserRequest &) {
        ++choosers;
        return QStringList{QDir::currentPath()};
    });
    preferencesDialog dialog(nullptr, true);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Description and address are filled so that what the dialog holds after closing can be
    // compared.
    edit(dialog, "description")->setText(QStringLiteral("Box"));
    edit(dialog, "daddr")->setText(QStringLiteral("10.0.0.5"));
    QLineEdit *typing = dialog.findChild<QLineEdit *>(field);
    typing->setFocus();
    // The key column is stored as int and converted back to Qt::Key here.
    QTest::keyClick(typing, Qt::Key(key));

    // Accepted or rejected, the dialog must have closed.
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), result);
    QCOMPARE(choosers, 0);
    // The pull folder stays empty because no chooser ran.
    QCOMPARE(dialog.getPullDir(), QString());
    // Cancelling with Escape still leaves the typed description readable from the dialog.
    QCOMPARE(dialog.getDescription(), QStringLiteral("Box"));
}

// What the setters add to a plain copy of the value; the fields themselves are
// filled and read back through the record editor in tst_records.
void TstRecordEditor::settersWithRulesOfTheirOwn()
{
    preferencesDialog dialog(nullptr, true);
    // setVersion prefixes the given text with the label's fixed wording.
    dialog.setVersion(QStringLiteral("BETA 6.7"));
    dialog.setDeviceList({QStringLiteral("SERIAL1"), QStringLiteral("192.168.1.5")});
    // With the USB and WSA boxes set by setter, the port keeps 5556 and the address stays empty,
    // whereas clicking them empties the port or writes 127.0.0.1.
    dialog.setPort(QStringLiteral("5556"));
    dialog.setIsUsb(true);
    dialog.setWsa(true);

    QCOMPARE(child<QLabel>(dialog, "versionLabel")->text(), QStringLiteral("vantrel version: BETA 6.7"));
    const QListWidget *list = child<QListWidget>(dialog, "listDevicesp");
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), QStringLiteral("SERIAL1"));
    QCOMPARE(list->item(1)->text(), QStringLiteral("192.168.1.5"));
    // Setting the USB and WSA boxes is not clicking them: no field rule runs.
    QCOMPARE(edit(dialog, "port")->text(), QStringLiteral("5556"));
    QCOMPARE(edit(dialog, "daddr")->text(), QString());
}

void TstRecordEditor::setPackageChecksItsMediaButton_data()
{
    QTest::addColumn<QString>("package");
    QTest::addColumn<QString>("checked");
    // Only the exact package names pick a preset button; "org.xbmc.kodi2" and the empty name both
    // fall to Other.
    QTest::newRow("kodi") << "org.xbmc.kodi" << "kodiButton";
    QTest::newRow("spmc") << "com.semperpax.spmc16" << "spmcButton";
    QTest::newRow("empty") << "" << "otherButton";
    QTest::newRow("near kodi") << "org.xbmc.kodi2" << "otherButton";
}

void TstRecordEditor::setPackageChecksItsMediaButton()
{
    QFETCH(QString, package);
    QFETCH(QString, checked);
    preferencesDialog dialog(nullptr, true);
    // The file path is set first so that an unchanged path shows checking the button from
    // setPackage did not apply its preset, as a click would.
    dialog.setFilePath(QStringLiteral("/keep"));
    dialog.setPackage(package);
    QVERIFY(dialog.findChild<QRadioButton *>(checked)->isChecked());
    QCOMPARE(dialog.getPackage(), package);
    QCOMPARE(dialog.getFilePath(), QStringLiteral("/keep")); // no preset ran
}

void TstRecordEditor::setOsTypeZeroOnFreshDialogRunsNoRule()
{
    preferencesDialog dialog(nullptr, true);
    // A fresh dialog starts with port 5555 and OS type 0, the first combo entry.
    QCOMPARE(dialog.getPort(), QStringLiteral("5555"));
    QCOMPARE(dialog.getOsType(), QStringLiteral("0"));
    dialog.setAddress(QStringLiteral("10.0.0.5"));
    dialog.setPort(QStringLiteral("5556"));
    // Setting type 0 on a fresh dialog must keep the address and port, unlike switching back from
    // a PC system, which empties the address and resets the port.
    dialog.setOsType(QStringLiteral("0"));
    QCOMPARE(dialog.getAddress(), QStringLiteral("10.0.0.5"));
    QCOMPARE(dialog.getPort(), QStringLiteral("5556"));
    QCOMPARE(dialog.getOsType(), QStringLiteral("0"));

    dialog.setOsType(QStringLiteral("3"));
    QCOMPARE(dialog.getOsType(), QStringLiteral("3"));
    // Text that is not a number gives type 0, even though Linux is entry 3 in the combo box.
    dialog.setOsType(QStringLiteral("Linux"));
    QCOMPARE(dialog.getOsType(), QStringLiteral("0"));
}

void TstRecordEditor::usbEmptiesAndRestoresPort()
{
    preferencesDialog dialog(nullptr, true);
    // Shown so that the clicks reach the check box.
    dialog.show();
    dialog.setPort(QStringLiteral("7777"));
    click(dialog, "isusb");
    QVERIFY(dialog.getIsUsb());
    // Checking USB empties the port.
    QCOMPARE(dialog.getPort(), QString());
    // The port is set again so the next check can show that unchecking writes the 5555 default
    // instead of keeping whatever the field holds.
    dialog.setPort(QStringLiteral("7777"));
    click(dialog, "isusb");
    QVERIFY(!dialog.getIsUsb());
    QCOMPARE(dialog.getPort(), QStringLiteral("5555"));
}

void TstRecordEditor::doubleClickCopiesConnectedDevice_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("port");
    // adb names a network device address:port: both fields take their part.
    QTest::newRow("network device") << "127.0.0.1:29502" << "127.0.0.1" << "29502";
    QTest::newRow("host name") << "tv.lan:5555" << "tv.lan" << "5555";
    // A serial with no colon goes whole into the address, and the port keeps the 7777 set before.
    QTest::newRow("usb serial") << "SERIAL1" << "SERIAL1" << "7777";
    // Here the text after the colon, 1-2, is not a port, so the whole name goes to the address and
    // the port is left as it was.
    QTest::newRow("serial with a colon, no port") << "usb:1-2" << "usb:1-2" << "7777";
}

void TstRecordEditor::doubleClickCopiesConnectedDevice()
{
    QFETCH(QString, device);
    QFETCH(QString, address);
    QFETCH(QString, port);

    preferencesDialog dialog(nullptr, true);
    // The target sits in the second row behind another address:port entry, so copying the first
    // row by mistake would fail.
    dialog.setDeviceList({QStringLiteral("other:1"), device});
    dialog.setAddress(QStringLiteral("typed"));
    dialog.setPort(QStringLiteral("7777"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QListWidget *list = child<QListWidget>(dialog, "listDevicesp");
    QCOMPARE(list->item(1)->text(), device);
    // visualItemRect needs the dialog shown and laid out so the row has real coordinates.
    const QRect rect = list->visualItemRect(list->item(1));
    // A single click selects the row before the double click that copies it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QCOMPARE(dialog.getAddress(), address);
    QCOMPARE(dialog.getPort(), port);
}

void TstRecordEditor::packagePresets()
{
    preferencesDialog dialog(nullptr, true);
    dialog.show();
    // Clicking SPMC first means every click changes the checked button, whichever one a fresh
    // dialog starts with.
    click(dialog, "spmcButton");
    QCOMPARE(dialog.getPackage(), QStringLiteral("com.semperpax.spmc16"));
    QCOMPARE(dialog.getFilePath(), QStringLiteral("/files/.spmc"));
    // Other clears both the package and the file path.
    click(dialog, "otherButton");
    QCOMPARE(dialog.getPackage(), QString());
    QCOMPARE(dialog.getFilePath(), QString());
    click(dialog, "kodiButton");
    QCOMPARE(dialog.getPackage(), QStringLiteral("org.xbmc.kodi"));
    QCOMPARE(dialog.getFilePath(), QStringLiteral("/files/.kodi"));
}

void TstRecordEditor::pcOperatingSystemsDisableDeviceFields_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("kodiFolder");
    // Combo entries 1 to 3 are PC systems; each sets the file path to a folder under the home
    // directory.
    QTest::newRow("Windows") << 1 << "/AppData/Roaming/Kodi";
    QTest::newRow("macOS") << 2 << "/Library/Application Support/Kodi";
    QTest::newRow("Linux") << 3 << "/.kodi";
}

void TstRecordEditor::pcOperatingSystemsDisableDeviceFields()
{
    QFETCH(int, index);
    QFETCH(QString, kodiFolder);

    preferencesDialog dialog(nullptr, true);
    // The SPMC package is set before switching, so its preset button is checked, and it should
    // come back when the dialog returns to Android.
    dialog.setPackage(QStringLiteral("com.semperpax.spmc16"));
    dialog.setAddress(QStringLiteral("10.0.0.5"));
    dialog.setDataRoot(QString());
    // Setting the combo index directly emits the same change signal as a user's choice.
    child<QComboBox>(dialog, "ostypeBox")->setCurrentIndex(index);

    // For Linux with home /home/u this gives /home/u/.kodi.
    QCOMPARE(dialog.getFilePath(), QDir::homePath() + kodiFolder);
    // Each device-only field is both emptied and disabled for a PC system.
    for (const char *name : deviceFields) {
        QVERIFY2(edit(dialog, name)->text().isEmpty(), name);
        QVERIFY2(!edit(dialog, name)->isEnabled(), name);
    }
    for (const char *name : {"isusb", "scoped", "wsa", "listkodirootBox", "mediaBox"})
        QVERIFY2(!child<QWidget>(dialog, name)->isEnabled(), name);
    // The stored OS type is the combo index as text.
    QCOMPARE(dialog.getOsType(), QString::number(index));

    // Back to Android: fields open again, the checked preset and an empty partition are filled.
    child<QComboBox>(dialog, "ostypeBox")->setCurrentIndex(0);
    for (const char *name : deviceFields)
        QVERIFY2(edit(dialog, name)->isEnabled(), name);
    QVERIFY(child<QWidget>(dialog, "mediaBox")->isEnabled());
    // Returning to Android restores port 5555, fills the emptied partition with /sdcard/, and
    // leaves the address empty as the PC switch left it.
    QCOMPARE(dialog.getPort(), QStringLiteral("5555"));
    QCOMPARE(dialog.getDataRoot(), QStringLiteral("/sdcard/"));
    QCOMPARE(dialog.getAddress(), QString());
    QCOMPARE(dialog.getPackage(), QStringLiteral("com.semperpax.spmc16"));
    // The file path comes from the preset still checked, here SPMC's.
    QCOMPARE(dialog.getFilePath(), QStringLiteral("/files/.spmc"));
}

void TstRecordEditor::wsaAndScopedOverride()
{
    preferencesDialog dialog(nullptr, true);
    dialog.show();
    // A custom partition shows that WSA replaces it with /sdcard/.
    dialog.setDataRoot(QStringLiteral("/storage/ABCD/"));
    click(dialog, "wsa");
    QCOMPARE(dialog.getAddress(), QStringLiteral("127.0.0.1"));
    QCOMPARE(dialog.getPort(), QStringLiteral("58526"));
    QCOMPARE(dialog.getDataRoot(), QStringLiteral("/sdcard/"));
    QCOMPARE(dialog.getFilePath(), QStringLiteral("kodi_data/files/.kodi"));
    QVERIFY(child<QCheckBox>(dialog, "scoped")->isChecked());

    click(dialog, "wsa");
    // Unchecking WSA empties the address, restores port 5555 and drops the kodi_data prefix, but
    // leaves the override box checked.
    QCOMPARE(dialog.getAddress(), QString());
    QCOMPARE(dialog.getPort(), QStringLiteral("5555"));
    QCOMPARE(dialog.getFilePath(), QStringLiteral("/files/.kodi"));

    // The override box alone: checked stays checked from WSA, so one click clears it.
    click(dialog, "scoped");
    QCOMPARE(dialog.getFilePath(), QStringLiteral("/files/.kodi"));
    // The custom partition is set again so the next click can be seen to reset it.
    dialog.setDataRoot(QStringLiteral("/storage/ABCD/"));
    click(dialog, "scoped");
    // Checking the override box alone applies the same partition and file path change as WSA,
    // without touching address or port.
    QCOMPARE(dialog.getFilePath(), QStringLiteral("kodi_data/files/.kodi"));
    QCOMPARE(dialog.getDataRoot(), QStringLiteral("/sdcard/"));
}

void TstRecordEditor::folderChoosers_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("caption");
    // Both buttons open a folder chooser; only the target field and caption differ.
    QTest::newRow("pull folder") << "pfolderButton" << "pulldir" << "Choose pull folder";
    QTest::newRow("file path") << "filepathButton" << "filepath" << "Choose file path";
}

void TstRecordEditor::folderChoosers()
{
    QFETCH(QString, button);
    QFETCH(QString, field);
    QFETCH(QString, caption);

    QList<ChooserRequest> requests;
    // A path holding an apostrophe and double quotes checks that the chosen text is copied into
    // the field verbatim, with no quoting added.
    QStringList answer{QStringLiteral("/home/u/Tom's \"dir\"")};
    // The hook records each request and returns answer, which is captured by reference, so
    // clearing it later makes the next call act as a cancel.
    setChooserHookForTesting([&](const ChooserRequest &request) {
        requests << request;
        return answer;
    });

    preferencesDialog dialog(nullptr, true);
    dialog.show();
    QLineEdit *line = dialog.findChild<QLineEdit *>(field);
    // The field's current text must become the folder the chooser opens at.
    line->setText(QStringLiteral("/start/here"));
    QAbstractButton *chooserButton = dialog.findChild<QAbstractButton *>(button);
    QTest::mouseClick(chooserButton, Qt::LeftButton);
    QCOMPARE(line->text(), answer.first());

    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].kind, ChooserKind::Directory);
    QCOMPARE(requests[0].caption, caption);
    QCOMPARE(requests[0].dir, QStringLiteral("/start/here"));
    // Only folders are offered, and symbolic links are not resolved.
    QCOMPARE(requests[0].options, QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);

    // Cancelled: the field keeps its text.
    answer.clear();
    QTest::mouseClick(chooserButton, Qt::LeftButton);
    QCOMPARE(line->text(), QStringLiteral("/home/u/Tom's \"dir\""));
    // The cancelled chooser was still asked for once, making two requests.
    QCOMPARE(requests.size(), 2);
}

// QTEST_MAIN creates the application the widgets need and runs every slot; the moc include is
// needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TstRecordEditor)
#include "tst_recordeditor.moc"
