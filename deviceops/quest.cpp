// Quest headset settings.
#include "deviceops/quest.h"

#include "deviceops/devicekey.h"

#include "core/config.h"
#include "core/logfile.h"
#include "core/messageboxes.h"
#include "core/platform.h"
#include "core/process.h"
#include "core/quoting.h"
#include "deviceops/oculusDialog.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/actiondevice.h"

#include <QFileInfo>
#include <QHash>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSaveFile>
#include <QVector>

namespace {

const QString questFileName = QStringLiteral("quest.json");
// Prefix of most command suffixes: adb's path goes before it and a property name and value after
// it. For example, setprop + "cpuLevel " + "2" sends " shell setprop debug.oculus.cpuLevel 2".
const QString setprop = QStringLiteral(" shell setprop debug.oculus.");

// Binds a settings key to one drop-down's set and get methods. Defaults, loading, filling the
// dialog and reading it back all loop over boxControls instead of naming each box.
struct BoxControl {
    QString key;
    void (oculusDialog::*set)(int);
    int (oculusDialog::*get)() const;
};

// The same binding for the free-text fields, whose values are kept as strings.
struct FieldControl {
    QString key;
    void (oculusDialog::*set)(const QString &);
    QString (oculusDialog::*get)() const;
};

// "fovlevel" is the Dynamic Foveation box and "dynamicfov" the Foveation level
// box: stored files depend on this pairing.
const QVector<BoxControl> boxControls = {
    {QStringLiteral("power"), &oculusDialog::setPowerBox, &oculusDialog::getPowerBox},
    {QStringLiteral("proximity"), &oculusDialog::setProximityBox, &oculusDialog::getProximityBox},
    {QStringLiteral("guardian"), &oculusDialog::setGuardianBox, &oculusDialog::getGuardianBox},
    {QStringLiteral("cpu"), &oculusDialog::setCpulevelBox, &oculusDialog::getCpulevelBox},
    {QStringLiteral("gpu"), &oculusDialog::setGpulevelBox, &oculusDialog::getGpulevelBox},
    {QStringLiteral("refresh"), &oculusDialog::setRefreshBox, &oculusDialog::getRefreshBox},
    {QStringLiteral("exper"), &oculusDialog::setExperBox, &oculusDialog::getExperBox},
    {QStringLiteral("texture"), &oculusDialog::setTextureBox, &oculusDialog::getTextureBox},
    {QStringLiteral("recording"), &oculusDialog::setResolutionBox, &oculusDialog::getResolutionBox},
    {QStringLiteral("fovlevel"), &oculusDialog::setFoveation1Box, &oculusDialog::getFoveation1Box},
    {QStringLiteral("dynamicfov"), &oculusDialog::setFoveation2Box, &oculusDialog::getFoveation2Box},
    {QStringLiteral("ratecap"), &oculusDialog::setRatecaptureBox, &oculusDialog::getRatecaptureBox},
    {QStringLiteral("chromatic"), &oculusDialog::setChromaticBox, &oculusDialog::getChromaticBox},
};

// Text fields are stored as JSON strings; questSettings turns a stored value of any other type
// into an empty field.
const QVector<FieldControl> fieldControls = {
    {QStringLiteral("customCaptureHeight"), &oculusDialog::setCaptureHeight, &oculusDialog::getCaptureHeight},
    {QStringLiteral("customCaptureWidth"), &oculusDialog::setCaptureWidth, &oculusDialog::getCaptureWidth},
    {QStringLiteral("customTextureHeight"), &oculusDialog::setTextureHeight, &oculusDialog::getTextureHeight},
    {QStringLiteral("customTextureWidth"), &oculusDialog::setTextureWidth, &oculusDialog::getTextureWidth},
    {QStringLiteral("custombitrate"), &oculusDialog::setCaptureBitrate, &oculusDialog::getCaptureBitrate},
    {QStringLiteral("fovup"), &oculusDialog::setFovup, &oculusDialog::getFovup},
    {QStringLiteral("fovdown"), &oculusDialog::setFovdown, &oculusDialog::getFovdown},
    {QStringLiteral("fovin"), &oculusDialog::setFovin, &oculusDialog::getFovin},
    {QStringLiteral("fovout"), &oculusDialog::setFovout, &oculusDialog::getFovout},
};

// One box of the value table: the suffixes each index from 1 on sends.
struct BoxCommands {
    QString key;
    // Entry i-1 holds the suffixes for box index i. An index of 0, a negative index or one past
    // the end sends nothing, which questSteps checks.
    QVector<QStringList> byIndex;
};

// Gives five entries, levels 0 to 4, so box index 1 sends level 0; cpu at index 3 gives " shell
// setprop debug.oculus.cpuLevel 2". The `before` suffixes go ahead of the level in every entry.
QVector<QStringList> levelCommands(const QString &property, const QStringList &before = {})
{
    QVector<QStringList> commands;
    for (int level = 0; level <= 4; ++level)
        commands.append(before + QStringList{setprop + property + QString::number(level)});
    return commands;
}

// Box index 1 sends `enable` and index 2 sends `disable`. Each argument is the property value as
// sent, so the pair decides per property what enabling means.
QVector<QStringList> switchCommands(const QString &property, const QString &enable, const QString &disable)
{
    return {{setprop + property + enable}, {setprop + property + disable}};
}

// Built once, on the first call. Its order is the order in which questSteps sends the boxes, after
// all text fields and both sizes. dynamicfov comes after fovlevel, so a fixed level's
// foveation.dynamic 0 lands after dynamic foveation was turned on, which questNotAsChosen reports.
// texture and recording have no entry here, because sizeCommands handles them.
const QVector<BoxCommands> &boxCommands()
{
    static const QVector<BoxCommands> table = {
        {QStringLiteral("proximity"),
         {{QStringLiteral(" shell am broadcast -a com.oculus.vrpowermanager.prox_close")},
          {QStringLiteral(" shell am broadcast -a com.oculus.vrpowermanager.automation_disable")}}},
        {QStringLiteral("guardian"), switchCommands(QStringLiteral("guardian_pause "), QStringLiteral("0"), QStringLiteral("1"))},
        {QStringLiteral("power"),
         {{QStringLiteral(" shell svc power stayon false")},
          {QStringLiteral(" shell svc power stayon true")},
          {QStringLiteral(" shell svc power stayon usb")},
          {QStringLiteral(" shell svc power stayon ac")},
          {QStringLiteral(" shell svc power stayon wireless")}}},
        {QStringLiteral("refresh"),
         {{setprop + QStringLiteral("refreshrate 72")},
          {setprop + QStringLiteral("refreshrate 90")},
          {setprop + QStringLiteral("refreshrate 120")}}},
        {QStringLiteral("cpu"), levelCommands(QStringLiteral("cpuLevel "))},
        {QStringLiteral("gpu"), levelCommands(QStringLiteral("gpuLevel "))},
        // Enable sends 0: the property forces the correction off.
        {QStringLiteral("chromatic"), switchCommands(QStringLiteral("forceChroma "), QStringLiteral("0"), QStringLiteral("1"))},
        {QStringLiteral("ratecap"), switchCommands(QStringLiteral("fullRateCapture "), QStringLiteral("1"), QStringLiteral("0"))},
        {QStringLiteral("exper"), switchCommands(QStringLiteral("experimentalEnabled "), QStringLiteral("1"), QStringLiteral("0"))},
        {QStringLiteral("fovlevel"), switchCommands(QStringLiteral("foveation.dynamic "), QStringLiteral("1"), QStringLiteral("0"))},
        // A fixed level only holds with dynamic foveation off.
        {QStringLiteral("dynamicfov"),
         levelCommands(QStringLiteral("foveation.level "), {setprop + QStringLiteral("foveation.dynamic 0")})},
    };
    return table;
}

// The values as the dialog labels them, for the box that names those not adjusted.
QString valueLabel(const QString &key)
{
    // A key missing from this table gets an empty label. Labels are also the units of success:
    // questSteps tags every command with one, and the action counts adjusted, failed and possibly
    // reset values by label, so the several commands of one box count once.
    static const QHash<QString, QString> labels = {
        {QStringLiteral("power"), QStringLiteral("Power status")},
        {QStringLiteral("proximity"), QStringLiteral("Proximity sensor")},
        {QStringLiteral("guardian"), QStringLiteral("Guardian")},
        {QStringLiteral("cpu"), QStringLiteral("CPU level")},
        {QStringLiteral("gpu"), QStringLiteral("GPU level")},
        {QStringLiteral("refresh"), QStringLiteral("Refresh rate")},
        {QStringLiteral("exper"), QStringLiteral("Experimental mode")},
        {QStringLiteral("texture"), QStringLiteral("Texture resolution")},
        {QStringLiteral("recording"), QStringLiteral("Capture resolution")},
        {QStringLiteral("fovlevel"), QStringLiteral("Dynamic Foveation")},
        {QStringLiteral("dynamicfov"), QStringLiteral("Foveation level")},
        {QStringLiteral("ratecap"), QStringLiteral("Full rate capture")},
        {QStringLiteral("chromatic"), QStringLiteral("Chromatic aberration")},
        {QStringLiteral("customCaptureHeight"), QStringLiteral("Capture Height")},
        {QStringLiteral("customCaptureWidth"), QStringLiteral("Capture Width")},
        {QStringLiteral("customTextureHeight"), QStringLiteral("Texture Height")},
        {QStringLiteral("customTextureWidth"), QStringLiteral("Texture Width")},
        {QStringLiteral("custombitrate"), QStringLiteral("Capture Bitrate")},
        {QStringLiteral("fovdown"), QStringLiteral("Field of View Down")},
        {QStringLiteral("fovup"), QStringLiteral("Field of View Up")},
        {QStringLiteral("fovin"), QStringLiteral("Field of View Inward")},
        {QStringLiteral("fovout"), QStringLiteral("Field of View Outward")},
    };
    return labels.value(key);
}

// Text that does not read as an integer after trimming, empty text included, gives 0, so 0 also
// means no number. For example, " 1800 " gives 1800, while "18.5" and "abc" give 0.
int integerValue(const QString &text)
{
    return text.trimmed().toInt();
}

// A custom size needs both fields; otherwise the box's preset applies.
struct SizeSetting {
    QString widthKey;
    QString heightKey;
    QString boxKey;
    QString widthProperty;
    QString heightProperty;
    QVector<QPair<int, int>> presets; // by box index from 1 on
};

// When both custom fields read as nonzero integers, they are sent trimmed and shell-quoted under
// their own labels and the box is ignored. Otherwise the box index picks a preset pair sent under
// the box's label; texture at index 2 sends textureWidth 1440 and textureHeight 1584. A lone
// custom field sends nothing from that field.
QVector<QuestCommand> sizeCommands(const QJsonObject &settings, const SizeSetting &size)
{
    const QString width = settings.value(size.widthKey).toString();
    const QString height = settings.value(size.heightKey).toString();
    // The number as it was read: the headset reads " 1800 " as no number.
    if (integerValue(width) != 0 && integerValue(height) != 0)
        return {{valueLabel(size.widthKey), setprop + size.widthProperty + vantrel::shellWord(width.trimmed())},
                {valueLabel(size.heightKey), setprop + size.heightProperty + vantrel::shellWord(height.trimmed())}};
    const int index = settings.value(size.boxKey).toInt();
    if (index < 1 || index > size.presets.size())
        return {};
    const QPair<int, int> preset = size.presets.at(index - 1);
    const QString box = valueLabel(size.boxKey);
    return {{box, setprop + size.widthProperty + QString::number(preset.first)},
            {box, setprop + size.heightProperty + QString::number(preset.second)}};
}

// No separator is added, so settingsDir has to end with one.
QString questFilePath(const QString &settingsDir)
{
    return settingsDir + questFileName;
}

// Writes through a QSaveFile; the result is whatever writeJsonFile returns.
bool writeQuestFile(const QString &path, const QJsonObject &settings)
{
    QSaveFile file(path);
    return writeJsonFile(file, settings);
}

} // namespace

// Every box is 0 and every field empty, so questSteps sends nothing for these. It only sends box
// indices from 1 on, and only fields that read as a nonzero number or are exactly "0".
QJsonObject questDefaults()
{
    QJsonObject defaults;
    for (const BoxControl &box : boxControls)
        defaults.insert(box.key, 0);
    for (const FieldControl &field : fieldControls)
        defaults.insert(field.key, QString());
    return defaults;
}

// Rebuilds the stored object from the two control tables alone, so unknown keys are dropped and
// every known key is present. A box whose value is not a JSON number becomes 0, and a field whose
// value is not a string becomes empty.
QJsonObject questSettings(const QJsonObject &stored)
{
    QJsonObject settings;
    for (const BoxControl &box : boxControls) {
        const QJsonValue value = stored.value(box.key);
        settings.insert(box.key, value.isDouble() ? value.toInt() : 0);
    }
    for (const FieldControl &field : fieldControls)
        settings.insert(field.key, stored.value(field.key).toString());
    return settings;
}

// Nonzero integers count, and zero counts only when typed exactly as "0". Text such as " 0", "00"
// or "0 " reads as 0 through integerValue but is not "0", so it sends nothing.
bool questFieldInUse(const QString &text)
{
    return integerValue(text) != 0 || text == QLatin1String("0");
}

// Sending order is the field-of-view and bitrate fields, then texture size, then capture size,
// then the boxes in boxCommands order. Each step pairs the label of the value it sets with the
// suffix that goes after adb's path.
QVector<QuestCommand> questSteps(const QJsonObject &settings)
{
    QVector<QuestCommand> commands;
    const QVector<QPair<QString, QString>> textProperties = {
        {QStringLiteral("fovin"), QStringLiteral("eyeFovInward  ")},
        {QStringLiteral("fovout"), QStringLiteral("eyeFovOutward  ")},
        {QStringLiteral("fovup"), QStringLiteral("eyeFovUp  ")},
        {QStringLiteral("fovdown"), QStringLiteral("eyeFovDown  ")},
        {QStringLiteral("custombitrate"), QStringLiteral("capture.bitrate ")},
    };
    for (const auto &property : textProperties) {
        const QString text = settings.value(property.first).toString();
        // Text fields go out trimmed and as one shell word; the property names in the table above
        // already carry their trailing blanks.
        if (questFieldInUse(text))
            commands.append(
                {valueLabel(property.first), setprop + property.second + vantrel::shellWord(text.trimmed())});
    }
    // The preset lists are indexed from box index 1. sizeNotes is told their lengths (2 here, 4
    // for capture), and those numbers must stay equal to the list sizes.
    commands << sizeCommands(settings, {QStringLiteral("customTextureWidth"), QStringLiteral("customTextureHeight"),
                                        QStringLiteral("texture"), QStringLiteral("textureWidth "),
                                        QStringLiteral("textureHeight "), {{1536, 1690}, {1440, 1584}}});
    // 1080p is 1920 by 1080.
    commands << sizeCommands(settings, {QStringLiteral("customCaptureWidth"), QStringLiteral("customCaptureHeight"),
                                        QStringLiteral("recording"), QStringLiteral("capture.width "),
                                        QStringLiteral("capture.height "),
                                        {{852, 480}, {1280, 720}, {1920, 1080}, {1024, 1024}}});
    for (const BoxCommands &box : boxCommands()) {
        const int index = settings.value(box.key).toInt();
        if (index < 1 || index > box.byIndex.size())
            continue;
        for (const QString &suffix : box.byIndex.at(index - 1))
            commands.append({valueLabel(box.key), suffix});
    }
    return commands;
}

// The same steps as questSteps, in the same order, without their labels.
QStringList questCommands(const QJsonObject &settings)
{
    QStringList suffixes;
    for (const QuestCommand &command : questSteps(settings))
        suffixes << command.suffix;
    return suffixes;
}

namespace {

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Why a typed field that is not empty sends nothing.
QString fieldNotSent(const QString &text)
{
    bool number = false;
    text.trimmed().toInt(&number);
    if (number)
        return QStringLiteral("not sent, ") + quoted(text) + QStringLiteral(" reads as no value (0 is sent as \"0\")");
    return QStringLiteral("not sent, ") + quoted(text) + QStringLiteral(" is not a whole number");
}

// Explains, for one size, what sizeCommands does not send as typed. When both custom fields read
// as nonzero and the box also has a valid preset, the box is reported as replaced. Otherwise each
// non-empty half is reported as not a number, zero, or lacking its partner, while a preset from
// the box may still be sent. `presets` must equal the length of the matching preset list in
// questSteps.
void sizeNotes(const QJsonObject &settings, const QString &widthKey, const QString &heightKey, const QString &boxKey,
               int presets, QStringList *notes)
{
    const QString width = settings.value(widthKey).toString();
    const QString height = settings.value(heightKey).toString();
    if (integerValue(width) != 0 && integerValue(height) != 0) {
        const int index = settings.value(boxKey).toInt();
        if (index >= 1 && index <= presets)
            *notes << valueLabel(boxKey) + QStringLiteral(": not sent, ") + valueLabel(widthKey) + QStringLiteral(" and ")
                          + valueLabel(heightKey) + QStringLiteral(" take its place.");
        return;
    }
    // Each pair is (half being checked, other half), so the note on a lone width names the missing
    // height.
    const QVector<QPair<QString, QString>> halves{{widthKey, heightKey}, {heightKey, widthKey}};
    for (const auto &half : halves) {
        const QString text = settings.value(half.first).toString();
        if (text.trimmed().isEmpty())
            continue;
        bool number = false;
        const int value = text.trimmed().toInt(&number);
        QString why;
        if (!number)
            why = QStringLiteral("not sent, ") + quoted(text) + QStringLiteral(" is not a whole number");
        else if (value == 0)
            why = QStringLiteral("not sent, 0 is no size");
        else
            why = QStringLiteral("not sent without a ") + valueLabel(half.second) + QStringLiteral(" to go with it");
        *notes << valueLabel(half.first) + QStringLiteral(": ") + why + QLatin1Char('.');
    }
}

} // namespace

// Lists each choice that questSteps will not carry out as chosen. The action shows these notes
// even when every command succeeds.
QStringList questNotAsChosen(const QJsonObject &settings)
{
    QStringList notes;
    for (const QString &key : {QStringLiteral("fovin"), QStringLiteral("fovout"), QStringLiteral("fovup"),
                               QStringLiteral("fovdown"), QStringLiteral("custombitrate")}) {
        const QString text = settings.value(key).toString();
        if (!text.trimmed().isEmpty() && !questFieldInUse(text))
            notes << valueLabel(key) + QStringLiteral(": ") + fieldNotSent(text) + QLatin1Char('.');
    }
    sizeNotes(settings, QStringLiteral("customTextureWidth"), QStringLiteral("customTextureHeight"),
              QStringLiteral("texture"), 2, &notes);
    sizeNotes(settings, QStringLiteral("customCaptureWidth"), QStringLiteral("customCaptureHeight"),
              QStringLiteral("recording"), 4, &notes);
    // A fixed foveation level turns dynamic foveation off after it was turned on.
    const int level = settings.value(QStringLiteral("dynamicfov")).toInt();
    // Levels 1 to 5 are exactly the indices with an entry in the dynamicfov table. Each of them
    // sends foveation.dynamic 0 after fovlevel index 1 has sent 1.
    if (settings.value(QStringLiteral("fovlevel")).toInt() == 1 && level >= 1 && level <= 5)
        notes << valueLabel(QStringLiteral("fovlevel")) + QStringLiteral(": replaced by ")
                     + valueLabel(QStringLiteral("dynamicfov")) + QStringLiteral(", which turns it off.");
    return notes;
}

// A step succeeded only if adb exited normally, printed no "error:", and finishProven confirms
// that the command ran to its end, handing back what it printed. A broadcast must then report
// "Broadcast completed"; every other suffix must print nothing, so any output counts as a failure.
bool questCommandDone(const QString &suffix, const QString &output, bool exitedOk)
{
    QString printed;
    if (!exitedOk || output.contains(QLatin1String("error:")) || !finishProven(output, &printed))
        return false;
    if (suffix.startsWith(QLatin1String(" shell am broadcast ")))
        return printed.contains(QLatin1String("Broadcast completed"));
    return printed.trimmed().isEmpty();
}

// Decides whether the link to the headset may have dropped during a step, which the action treats
// as a possible reboot that reset earlier values. The answer is never lost when finishProven
// confirms the end. It is lost when adb exited cleanly yet printed nothing, or when any line
// starts with an adb error; any other unconfirmed output is only a failed step.
bool questAnswerLost(const QString &output, bool exitedOk)
{
    if (finishProven(output))
        return false;
    if (exitedOk && output.trimmed().isEmpty())
        return true;
    for (const QString &line : output.split(QLatin1Char('\n'))) {
        const QString answer = line.trimmed();
        if (answer.startsWith(QLatin1String("error:")) || answer.startsWith(QLatin1String("adb: error:")))
            return true;
    }
    return false;
}

// For example, headset text "Battery: 85%" gives "85" (colon at 7, text from 9, the sign cut off).
// Controller text with "Battery: 70%" and then "Battery: 60%" gives "Headset:85%  Controllers: L
// 60% R 70%". A missing number stays empty but keeps its percent sign, and matches past the second
// are ignored.
QString questBatteryText(const QString &headsetReport, const QString &controllerReport)
{
    // The level starts two characters after the colon, past its blank.
    const int colon = headsetReport.indexOf(QLatin1Char(':'));
    QString headset = colon < 0 ? QString() : headsetReport.mid(colon + 2).trimmed();
    // Headsets that print the level with its percent sign would show it twice.
    if (headset.endsWith(QLatin1Char('%')))
        headset.chop(1);

    // Compiled once, on the first use.
    static const QRegularExpression questBatteryPattern(QStringLiteral("Battery:\\s*(\\d+)%"));
    QStringList levels;
    QRegularExpressionMatchIterator matches = questBatteryPattern.globalMatch(controllerReport);
    while (matches.hasNext() && levels.size() < 2)
        levels << matches.next().captured(1);
    // The service lists the right controller first.
    const QString right = levels.value(0);
    const QString left = levels.value(1);

    return QStringLiteral("Headset:") + headset + QStringLiteral("%  ") + QStringLiteral("Controllers: L ") + left
        + QStringLiteral("%") + QStringLiteral(" R ") + right + QStringLiteral("%");
}

namespace {
// What each headset is being set to now, by its device key.
QHash<QString, QJsonObject> &applyingNow()
{
    // Lasts for the whole program. An entry is added just before an apply sends its commands, and
    // ApplyEnd removes it when that action returns.
    static QHash<QString, QJsonObject> applying;
    return applying;
}
} // namespace

// Checks the selection, probes the headset and loads quest.json into the dialog. After OK or Save
// it stores the choice; after OK only, it sends each step and reports the outcome.
void MainWindow::on_actionOculus_VR_triggered()
{
    const ActionDevice device(this);
    QString description;
    if (!validateDeviceSelection(description))
        return;
    // Keyed by the headset itself: it may be listed twice (cable and Wi-Fi).
    const QString headset = deviceKey(getadb());

    oculusDialog dialog(this);
    dialog.setWindowModality(Qt::WindowModal);

    // This answer also serves as the Quest test: only the error text for a missing
    // CompanionService marks a non-Quest device, so an empty answer still counts as a Quest.
    const QString headsetReport = runProcess(getadb() + QStringLiteral(" shell dumpsys CompanionService | grep Battery"));
    const bool quest = !headsetReport.contains(QLatin1String("Can't find service: CompanionService"));
    if (!quest
        && Boxes::question(this, QStringLiteral("Quest"), QStringLiteral("Not a Quest device. Proceed?"),
                                 QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes)
        return;

    const QString path = questFilePath(settingsDir);
    // A missing file is first written with defaults, so the read below finds one.
    if (!QFileInfo::exists(path))
        writeQuestFile(path, questDefaults());
    // A file the user edited by hand and left broken is kept before a save
    // writes the choices over it; one that cannot be kept is not written over.
    QJsonObject storedObject;
    QString keptAs;
    bool mayWrite = true;
    // Ready and KeptUnparsable leave saving allowed. Unreadable and CannotKeep clear mayWrite, so
    // OK and Save then leave the file alone.
    switch (readConfigForUpdate(path, &storedObject, &keptAs)) {
    case ConfigUpdate::Ready:
        break;
    case ConfigUpdate::KeptUnparsable:
        logfile(QStringLiteral("Invalid JSON format in quest.json, its text is kept in ") + keptAs);
        Boxes::warning(this, QString(),
                             QStringLiteral("The Quest settings file quest.json is damaged: the dialog shows the "
                                            "defaults, and the next save writes the file anew.\nIts old text is kept in ")
                                 + vantrel::toNativeSeparators(keptAs) + QLatin1Char('.'),
                             QMessageBox::Ok);
        break;
    case ConfigUpdate::Unreadable:
        logfile(QStringLiteral("Failed to read quest.json"));
        mayWrite = false;
        Boxes::warning(this, QString(),
                             QStringLiteral("The Quest settings file quest.json cannot be read: the dialog shows the "
                                            "defaults, and your choices are not saved over it."),
                             QMessageBox::Ok);
        break;
    case ConfigUpdate::CannotKeep:
        logfile(QStringLiteral("Invalid JSON format in quest.json"));
        logfile(QStringLiteral("Failed to write ") + keptAs);
        mayWrite = false;
        Boxes::warning(this, QString(),
                             QStringLiteral("The Quest settings file quest.json is damaged, and its text cannot be "
                                            "kept: the dialog shows the defaults, and your choices are not saved "
                                            "over it."),
                             QMessageBox::Ok);
        break;
    }
    // While the headset is still being set, the dialog shows what it is set to.
    const QJsonObject stored = applyingNow().contains(headset) ? applyingNow().value(headset)
                                                               : questSettings(storedObject);
    // Each table entry calls its own member function through the pointer, filling every box and
    // field.
    for (const BoxControl &box : boxControls)
        (dialog.*box.set)(stored.value(box.key).toInt());
    for (const FieldControl &field : fieldControls)
        (dialog.*field.set)(stored.value(field.key).toString());

    // Asked even on a non-Quest device, where its answer goes unused.
    const QString controllerReport = runProcess(getadb() + QStringLiteral(" shell dumpsys OVRRemoteService | grep Battery"));
    if (quest) {
        dialog.setTitleText(QStringLiteral("Quest Headset"));
        dialog.setBatteryText(QStringLiteral("Batteries: ") + questBatteryText(headsetReport, controllerReport));
    } else {
        dialog.setTitleText(QStringLiteral("Unknown device"));
        dialog.setBatteryText(QStringLiteral("Battery levels not found"));
    }

    // Cancel or closing the dialog ends here with nothing stored or sent; OK and Save go on.
    if (dialog.exec() != QDialog::Accepted)
        return;

    // Built from the dialog rather than the stored object, so it holds exactly the keys of the two
    // control tables.
    QJsonObject chosen;
    for (const BoxControl &box : boxControls)
        chosen.insert(box.key, (dialog.*box.get)());
    for (const FieldControl &field : fieldControls)
        chosen.insert(field.key, (dialog.*field.get)());

    // Only OK is refused while this headset's earlier apply runs. Save still stores the choice,
    // and other headsets are not held back.
    if (dialog.buttonChoice == 0 && applyingNow().contains(headset)) {
        // The earlier apply resumes only after this action returns, and would
        // then set the rest of its values over these.
        const QString refused = QStringLiteral("Values not adjusted: the headset is still being set to the values "
                                               "chosen before.\nNothing was applied or saved now; press OK again once "
                                               "that has finished.");
        logfile(refused);
        Boxes::critical(this, QString(), refused, QMessageBox::Ok);
        return;
    }
    // Saved as chosen, before the headset is set: a later choice, on this
    // headset or another, is then the one that stays.
    if ((dialog.buttonChoice == 0 || dialog.buttonChoice == 1) && mayWrite)
        writeQuestFile(path, chosen);
    // Save ends here, after storing.
    if (dialog.buttonChoice != 0)
        return;

    // From here on this headset counts as being set: reopening the dialog shows `chosen`, and a
    // second OK is refused. ApplyEnd removes the entry on every return after this point.
    applyingNow().insert(headset, chosen);
    struct ApplyEnd {
        QString headset;
        ~ApplyEnd() { applyingNow().remove(headset); }
    } applyEnd{headset};

    const QVector<QuestCommand> commands = questSteps(chosen);
    QStringList values;
    QStringList notAdjusted;
    // The values sent before the last lost answer: a reboot in between reset them.
    QStringList sentBeforeLoss;
    QStringList sentSoFar;
    // Each command runs in turn with a finish proof added. Results are kept per label, so one
    // failed command marks its whole value as failed, and `values` holds each label once, in
    // first-sent order.
    for (const QuestCommand &command : commands) {
        if (!values.contains(command.value))
            values << command.value;
        const QString cmd = withFinishProof(getadb() + command.suffix);
        bool exitedOk = false;
        const QString output = runProcess(cmd, &exitedOk);
        logfile(cmd);
        logfile(output);
        if (!questCommandDone(command.suffix, output, exitedOk) && !notAdjusted.contains(command.value))
            notAdjusted << command.value;
        // A lost answer replaces the snapshot with the labels sent before this command. sentSoFar
        // grows only after this check, so the command whose answer was lost is not in the
        // snapshot, and a later loss overrides an earlier one.
        if (questAnswerLost(output, exitedOk))
            sentBeforeLoss = sentSoFar;
        if (!sentSoFar.contains(command.value))
            sentSoFar << command.value;
    }
    // Labels already counted as failed are not also listed as possibly reset.
    QStringList mayBeReset;
    for (const QString &value : qAsConst(sentBeforeLoss)) {
        if (!notAdjusted.contains(value))
            mayBeReset << value;
    }
    // For example, with five values sent, one failed and two possibly reset, two count as
    // adjusted. The two lists never overlap, so the count is never negative.
    const int adjusted = values.size() - notAdjusted.size() - mayBeReset.size();
    const QString notPersistent =
        QStringLiteral("These changes are not persistent. Reboot headset to return values to default.");
    const QStringList notAsChosen = questNotAsChosen(chosen);
    const QString notAsChosenText = QStringLiteral("Not adjusted as chosen:\n") + notAsChosen.join(QLatin1Char('\n'));
    if (!notAsChosen.isEmpty())
        logfile(QStringLiteral("Values not adjusted as chosen: ") + notAsChosen.join(QLatin1Char(' ')));
    // A failure gives an error box that adds the not-as-chosen notes, the possibly reset values
    // and, when any value got through, the notice that the changes do not last.
    if (!notAdjusted.isEmpty()) {
        const QString failed = QStringLiteral("Values not adjusted: ") + notAdjusted.join(QStringLiteral(", "))
                               + QStringLiteral(". See log.");
        if (!mayBeReset.isEmpty())
            logfile(QStringLiteral("Values sent before the connection was lost: ") + mayBeReset.join(QStringLiteral(", ")));
        logfile(failed);
        const QString reset = mayBeReset.isEmpty()
                                  ? QString()
                                  : QStringLiteral("\n\nThe connection to the headset was lost while they were sent: ")
                                        + mayBeReset.join(QStringLiteral(", "))
                                        + QStringLiteral(" may be back at the default.");
        const QString others =
            adjusted > 0 ? QStringLiteral("\n\nThe others were adjusted. ") + notPersistent : QString();
        Boxes::critical(this, QString(),
                              failed + (notAsChosen.isEmpty() ? QString() : QStringLiteral("\n\n") + notAsChosenText)
                                  + reset + others,
                              QMessageBox::Ok);
    } else if (!notAsChosen.isEmpty()) {
        // Every step sent succeeded, but some choices were not carried out as chosen. When nothing
        // was sent at all, no value is claimed as adjusted.
        const QString others =
            commands.isEmpty() ? QString() : QStringLiteral("\n\nThe others were adjusted. ") + notPersistent;
        Boxes::warning(this, QString(), notAsChosenText + others, QMessageBox::Ok);
    } else if (!commands.isEmpty()) {
        // Reached only when steps were sent, all succeeded and no notes exist. With no steps and
        // no notes, the action ends without a message.
        Boxes::information(this, QString(), QStringLiteral("Values adjusted.\n\n") + notPersistent,
                                 QMessageBox::Ok);
    }
}
