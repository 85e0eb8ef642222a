/*
 * Builds the settings and one template per paradigm at init, then turns each serial port the
 * overseer identifies into a chamber, door unit or startle sensor, each adopted by the apparatus
 * thread. A chamber is registered first and becomes an apparatus with a panel only once its serial
 * number is known and not already taken; the panel holds a copy of the current template, which
 * template changes reach through propagateProperty. Doors are paired with chambers by equal serial
 * numbers, and startle sensors are looked up by serial number under a mutex. Every teardown path
 * ends the panels' runs before it releases hardware, and deletion is always deferred to the
 * apparatus thread through dropLater.
 */
#include "KestrumModel.h"

#include "AppHelper.h"
#include "ApparatusPanel.h"
#include "ApparatusThread.h"
#include "ConfirmDialog.h"
#include "CurlyKestrum.h"
#include "CurlyMessageParser.h"
#include "Experiment_ActiveAvoidance.h"
#include "Experiment_ConflictTest.h"
#include "Experiment_Lightbox.h"
#include "Experiment_PlacePreference.h"
#include "Experiment_StartleReflex.h"
#include "Experiment_StepDown.h"
#include "FileUtilities.h"
#include "GlobalConsole.h"
#include "KestrumConstants.h"
#include "KestrumDetectorThread.h"
#include "KestrumDevice.h"
#include "KestrumDoor.h"
#include "KestrumFolderSettings.h"
#include "KestrumSettings.h"
#include "LanguageContext.h"
#include "RecognitionSettings.h"
#include "SerialPortManager.h"
#include "SerialPortOverseer.h"
#include "StartleSensor.h"
#include "StimulationSettings.h"
#include "StyleHelper.h"
#include "VirtualKestrumDevice.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QMetaEnum>
#include <QSerialPort>

#include <algorithm>

namespace {

// Milliseconds handed to the overseer's start whenever probing is switched on.
constexpr int scanPeriodMs = 3000;
// Set as probeTimeMs of the door type only; the other types keep what registerDeviceType gives
// them.
constexpr int doorProbeMs = 2000;
constexpr int startleProbeMs = 3300;
// Registered as the expected answer of the classic chamber type, which is probed with
// KestrumDevice's serial-number request at 57600 baud, even parity.
const QByteArray classicAnswer = QByteArray::fromHex("7B0D9002");

// A function-local static, so the factory exists on first use and is shared by every model; it
// stays empty until setPanelFactory, and createMetaDevice then makes no panel.
KestrumModel::PanelFactory& panelFactory()
{
    static KestrumModel::PanelFactory factory;
    return factory;
}

// Empty until setFolderSettingsPath is called; changeBaseFolder reports an empty path on the
// console.
QString& pointerFilePath()
{
    static QString path;
    return path;
}

// Settings that name no language (none written yet) left the interface in the system's
// language: they take that one, so the Settings page shows it and the next start keeps it.
void takeLanguageInForce(KestrumSettings* settings)
{
    // keyToValue leaves known false when the current language name is no enum key, and the
    // settings then keep the language they loaded.
    bool known = false;
    const int inForce = QMetaEnum::fromType<KestrumSettings::KestrumLanguage>().keyToValue(
        LanguageContext::currentLanguage().toLatin1().constData(), &known);
    if (known)
        settings->setLanguage(KestrumSettings::KestrumLanguage(inForce));
}

// An armed run counts as well as one under way, so a panel keeps its copy from the trigger on.
bool isRunning(const BaseExperiment* experiment)
{
    return experiment->isTriggered() || experiment->isRunning();
}

// The panel's run, if one goes, is about to end for this cause.
void noteRunEnd(const ApparatusPanel* panel, BaseExperiment::RunEnd cause)
{
    if (BaseExperiment* run = panel->experiment())
        run->noteRunEnd(cause);
}

} // namespace

// Set by the latest constructed model and cleared by its destructor only while it still points to
// that model.
KestrumModel* KestrumModel::s_instance = nullptr;

KestrumModel::KestrumModel(const QString& baseFolder, QObject* parent)
    : QObject(parent)
    , m_baseFolder(FileUtilities::FolderSlash(baseFolder))
    , m_settingsPath(settingsPathIn(m_baseFolder))
    , m_devicesFolder(m_baseFolder + QStringLiteral("Devices/"))
    , m_templateConnections(QStringLiteral("KestrumModel template"))
{
    // A folder that cannot be created is only reported: the instance is still set and probing
    // still starts.
    if (!FileUtilities::createIfNotExists(m_baseFolder))
        GlobalConsole::writeItem(
            QStringLiteral("The data folder %1 cannot be created").arg(m_baseFolder.toHtmlEscaped()),
            QStringLiteral("Error"));
    s_instance = this;
    // Runs before init, while m_settings is null, so the virtual chamber is left to init's
    // switchVirtualDevice.
    setupDeviceProbing(true);
}

// Panels first, so no run and no detector is left to reach a device that is going.
KestrumModel::~KestrumModel()
{
    // Template connections go first, so no template change reaches propagateProperty while the
    // panels are being deleted.
    m_templateConnections.clear();
    // With the overseer stopped, onPortFound brings in no new device during teardown.
    if (m_overseer)
        m_overseer->stop();
    // std::exchange empties m_panels before the loop, so nothing reached from releasePanel or the
    // deletion finds a panel in the list.
    for (ApparatusPanel* panel : std::exchange(m_panels, {})) {
        releasePanel(panel);
        delete panel;
    }
    // m_devices holds only a subset of m_registered, so each device is shut down and dropped here
    // and m_devices is only cleared.
    for (BaseDevice* device : std::exchange(m_registered, {})) {
        device->shutdown();
        dropLater(device);
    }
    m_devices.clear();
    dropBoards();
    if (s_instance == this)
        s_instance = nullptr;
}

KestrumModel* KestrumModel::instance()
{
    return s_instance;
}

void KestrumModel::setPanelFactory(PanelFactory factory)
{
    panelFactory() = std::move(factory);
}

void KestrumModel::setFolderSettingsPath(const QString& path)
{
    pointerFilePath() = path;
}

QString KestrumModel::folderSettingsPath()
{
    return pointerFilePath();
}

QString KestrumModel::settingsPathIn(const QString& baseFolder)
{
    return FileUtilities::FolderSlash(baseFolder) + QStringLiteral("ExperimentSettings.xml");
}

void KestrumModel::init()
{
    // The language is set from the settings file before any settings object or paradigm is built.
    LanguageContext::setLanguage(LanguageContext::AutoDetectLanguage(m_settingsPath));
    m_stimulationSettings = new StimulationSettings(m_baseFolder + QStringLiteral("ManualStimulation.xml"), this);
    m_stimulationSettings->reload();
    // Paradigms come before loadSettings, whose selectExperimentType searches m_experiments; with
    // the list still empty no template would be chosen.
    createExperiments();
    loadSettings();
    StyleHelper::InterlinkTheme(m_settings, QStringLiteral("ColorTheme"));
    connect(m_settings, &KestrumSettings::changedDebugKestrumDevice, this, &KestrumModel::switchVirtualDevice);
    // The signal reports only changes, so the stored value is applied once here.
    switchVirtualDevice(m_settings->getDebugKestrumDevice());
}

void KestrumModel::createExperiments()
{
    // The order fixes the default template (the first) and the order of m_typeKeys and
    // m_iconPaths, which run parallel to m_experiments.
    m_experiments = {
        new Experiment_Lightbox(m_baseFolder, this),        new Experiment_StepDown(m_baseFolder, this),
        new Experiment_ActiveAvoidance(m_baseFolder, this), new Experiment_PlacePreference(m_baseFolder, this),
        new Experiment_ConflictTest(m_baseFolder, this),    new Experiment_StartleReflex(m_baseFolder, this)};
    for (BaseExperiment* experiment : std::as_const(m_experiments)) {
        experiment->initSettingsFile(false);
        m_typeKeys << experiment->typeKey();
        m_iconPaths << experiment->iconPath();
    }
}

void KestrumModel::loadSettings()
{
    // Whether the file itself names a language is read before the settings object loads it.
    const bool languageNamed = !LanguageContext::languageNamedIn(m_settingsPath).isEmpty();
    m_settings = new KestrumSettings(m_settingsPath, this);
    m_settings->reload();
    if (!languageNamed)
        takeLanguageInForce(m_settings);
    // Set before changedBaseFolder is connected, so this first assignment never reaches
    // changeBaseFolder and its restart question.
    m_settings->setBaseFolder(m_baseFolder);
    // No panel exists yet, so this only chooses the template and connects it.
    selectExperimentType(m_settings->getLastScriptType());
    connect(m_settings, &KestrumFolderSettings::changedBaseFolder, this, &KestrumModel::changeBaseFolder);
    m_recognitionSettings = new RecognitionSettings(m_baseFolder + QStringLiteral("RecognitionSettings.xml"), this);
    m_recognitionSettings->reload();
    // Each of these changes, and the diff mode, reapplies the whole set of detection parameters;
    // the call after them applies it once at start.
    for (const auto changed : {&KestrumSettings::changedDetectorSensitivity, &KestrumSettings::changedDiffErode,
                               &KestrumSettings::changedDiffDilate, &KestrumSettings::changedDiffMinArea,
                               &KestrumSettings::changedMaxBrightness})
        connect(m_settings, changed, this, &KestrumModel::updateDetectionParameters);
    connect(m_settings, &KestrumSettings::changedDiffMode, this, &KestrumModel::updateDetectionParameters);
    updateDetectionParameters();
}

BaseExperiment* KestrumModel::currentExperiment()
{
    // Falls back lazily to the first template and keeps it as current.
    if (!m_currentExperiment && !m_experiments.isEmpty())
        m_currentExperiment = m_experiments.first();
    return m_currentExperiment;
}

QString KestrumModel::currentScriptType() const
{
    return m_settings ? m_settings->getLastScriptType() : QString();
}

QList<StartleSensor*> KestrumModel::startleSensors() const
{
    // Only the pointers are copied under the lock, because a detector thread may read the list.
    std::lock_guard<std::mutex> lock(m_sensorMutex);
    QList<StartleSensor*> sensors;
    for (const PairedSensor& paired : m_startleSensors)
        sensors << paired.sensor;
    return sensors;
}

void KestrumModel::selectExperimentType(const QString& typeKey)
{
    // Every sensor's record file closes on a change of paradigm, whichever apparatus it belongs
    // to.
    for (StartleSensor* sensor : startleSensors())
        sensor->closeRecordFile();
    // Cuts the previous template off, so its property changes no longer reach the panels.
    m_templateConnections.clear();
    // Written only on a difference, so reselecting the stored type sends no change notification.
    if (m_settings && m_settings->getLastScriptType() != typeKey)
        m_settings->setLastScriptType(typeKey);
    const auto found = std::find_if(m_experiments.cbegin(), m_experiments.cend(),
                                    [&](const BaseExperiment* experiment) { return experiment->typeKey() == typeKey; });
    // Each panel's run is noted as ended by the paradigm change and stopped; refreshPanels in
    // useTemplate then finds no running copy and gives every panel a new one.
    for (ApparatusPanel* panel : std::as_const(m_panels)) {
        noteRunEnd(panel, BaseExperiment::RunEnd::ParadigmChanged);
        panel->startExperiment(false);
    }
    if (found != m_experiments.cend()) {
        useTemplate(*found);
    } else if (!m_currentExperiment && !m_experiments.isEmpty()) {
        qDebug() << "SELECT EXTRA SCRIPT";
        useTemplate(m_experiments.first());
    }
    // Emitted with the requested key, whether or not a template has that key.
    emit changedCurrentScriptType(typeKey);
}

void KestrumModel::useTemplate(BaseExperiment* chosen)
{
    m_currentExperiment = chosen;
    // Template edits go to every panel, and its stopVideoRecord refreshes the panels.
    m_templateConnections << connect(chosen, &AbstractSettings::propertyChanged, this,
                                     &KestrumModel::propagateProperty);
    m_templateConnections << connect(chosen, &BaseExperiment::stopVideoRecord, this, &KestrumModel::refreshPanels);
    refreshPanels();
    emit currentScriptChanged();
}

void KestrumModel::refreshPanels()
{
    for (ApparatusPanel* panel : std::as_const(m_panels)) {
        // Panels whose run goes on keep their copy; every other panel, and one with none, gets a
        // new copy of the current template.
        if (!panel->experiment() || !isRunning(panel->experiment()))
            giveCopy(panel);
    }
}

// A copy's run ends with its own stop; the template's stop never comes, as the template never runs.
void KestrumModel::giveCopy(ApparatusPanel* panel)
{
    // The panel is handed the template and the experiment it then holds is its copy; that copy's
    // own stopVideoRecord brings it the template settings changed while it ran.
    panel->setExperiment(m_currentExperiment);
    if (BaseExperiment* copy = panel->experiment())
        connect(copy, &BaseExperiment::stopVideoRecord, this, [this, copy] { takeTemplateSettings(copy); });
}

void KestrumModel::takeTemplateSettings(BaseExperiment* copy)
{
    // Skipped with no template, while the copy still runs, or once the template belongs to another
    // paradigm.
    if (!m_currentExperiment || isRunning(copy) || copy->typeKey() != m_currentExperiment->typeKey())
        return;
    // Every property of the template is copied by name, overwriting the copy's.
    for (const QString& name : m_currentExperiment->getPropertiesNames())
        copy->setValue(name, m_currentExperiment->getValue(name));
}

// A running copy keeps the settings it started with, but for the grid current, which the
// experimenter may have to turn down at once.
void KestrumModel::propagateProperty(const QString& name)
{
    // Case-insensitive, so a property named "circuit" counts as well.
    const bool always = name.compare(QLatin1String("Circuit"), Qt::CaseInsensitive) == 0;
    for (ApparatusPanel* panel : std::as_const(m_panels)) {
        BaseExperiment* copy = panel->experiment();
        // A panel without a copy gets a fresh one, which already holds the changed value.
        if (!copy)
            giveCopy(panel);
        else if (always || !isRunning(copy))
            copy->setValue(name, m_currentExperiment->getValue(name));
    }
}

void KestrumModel::setupDeviceProbing(bool on)
{
    if (!on) {
        if (m_overseer)
            m_overseer->stop();
        return;
    }
    // The overseer and its deviceFound connection are made once; later calls only restart it.
    if (!m_overseer) {
        m_overseer = new SerialPortOverseer(this);
        registerProbeTypes();
        connect(m_overseer, &SerialPortOverseer::deviceFound, this, &KestrumModel::onPortFound);
    }
    m_overseer->start(scanPeriodMs);
    // Probing again after disconnectAll brings back the virtual chamber it let go, too.
    if (m_settings)
        switchVirtualDevice(m_settings->getDebugKestrumDevice());
}

void KestrumModel::registerProbeTypes()
{
    using namespace KestrumConstants;
    // The four types onPortFound turns into devices, each with its baud rate and framing.
    m_overseer->registerDeviceType(CurlyKestrumTypeName, CurlyIdentificationRequest, CurlyKestrumAnswer, 115200,
                                   QSerialPort::NoParity, QSerialPort::OneStop);
    m_overseer->registerDeviceType(ClassicKestrumTypeName, KestrumDevice::serialNumberRequest(), classicAnswer, 57600,
                                   QSerialPort::EvenParity, QSerialPort::OneStop);
    m_overseer
        ->registerDeviceType(DoorTypeName, CurlyIdentificationRequest, DoorAnswer, 115200, QSerialPort::NoParity,
                             QSerialPort::OneStop)
        ->probeTimeMs = doorProbeMs;
    m_overseer
        ->registerDeviceType(StartleTypeName, StartleIdentificationRequest, StartleAnswer, 19200, QSerialPort::NoParity,
                             QSerialPort::OneStop)
        ->probeTimeMs = startleProbeMs;
    // Probe-only types: onPortFound has no branch for these names, so it builds no device for
    // them.
    m_overseer->registerProbeOnlyType(QStringLiteral("Grid"), QByteArrayLiteral("{gridnode}"),
                                      QByteArrayLiteral("{iamgridnode}"), 500000, QSerialPort::NoParity,
                                      QSerialPort::OneStop);
    m_overseer->registerProbeOnlyType(QStringLiteral("Rotarod"), CurlyIdentificationRequest,
                                      QByteArrayLiteral("{iamrotarod}"), 115200, QSerialPort::NoParity,
                                      QSerialPort::OneStop);
    m_overseer->registerProbeOnlyType(QStringLiteral("OldRotarod"), CurlyMessageParser::frameMessage("\xF2"),
                                      QByteArrayLiteral("RotaRod"), 115200, QSerialPort::NoParity,
                                      QSerialPort::OneStop);
}

// A port the manager cannot lend to the type makes no device.
void KestrumModel::onPortFound(const QString& type, const QString& portName)
{
    using namespace KestrumConstants;
    // The manager lends the port to the type; a null port means it is held elsewhere or cannot be
    // opened.
    QSerialPort* port = SerialPortManager::instance()->openPort(portName, type);
    if (!port) {
        qDebug() << "SPO > PORT NOT RESERVED" << portName << "FOR" << type;
        return;
    }
    if (type == CurlyKestrumTypeName || type == ClassicKestrumTypeName) {
        // The Curly type becomes a CurlyKestrum, the classic one a KestrumDevice.
        KestrumBaseDevice* chamber = type == CurlyKestrumTypeName
                                         ? static_cast<KestrumBaseDevice*>(new CurlyKestrum(port))
                                         : new KestrumDevice(port);
        // A chamber the apparatus thread will not adopt is deleted here and never registered.
        if (ApparatusThread::adopt(chamber))
            registerDevice(chamber);
        else
            delete chamber;
    } else if (type == DoorTypeName) {
        addDoor(new KestrumDoor(port));
    } else if (type == StartleTypeName) {
        addStartleSensor(new StartleSensor(port));
    }
}

void KestrumModel::addDoor(KestrumDoor* door)
{
    if (!ApparatusThread::adopt(door)) {
        delete door;
        return;
    }
    // Queued, because the door lives in the apparatus thread and these handlers touch the model's
    // lists in its own thread.
    connect(
        door, &CurlyDevice::onDisconnected, this, [this, door] { forgetDoor(door); }, Qt::QueuedConnection);
    connect(
        door, &CurlyDevice::gotSerialNumber, this,
        [this, door](const QString& serialNumber) {
            // A serial number queued before the door was forgotten arrives late and is ignored.
            if (!m_doors.contains(door))
                return;
            qDebug() << "DOOR SN" << serialNumber;
            m_doorSerials.insert(door, serialNumber);
            pairDoors();
        },
        Qt::QueuedConnection);
    m_doors << door;
    // The port is opened in the apparatus thread while this thread waits; the serial number
    // arrives later through gotSerialNumber, which pairs again.
    ApparatusThread::runAndWait([door] { door->openPort(); });
    pairDoors();
}

void KestrumModel::forgetDoor(KestrumDoor* door)
{
    // A door already removed is ignored, so a repeated disconnection drops it only once.
    if (!m_doors.removeOne(door))
        return;
    m_doorSerials.remove(door);
    // Every chamber's door is cleared and the remaining doors are paired again, so no chamber
    // keeps the door that went.
    detachDoors();
    dropLater(door);
    pairDoors();
}

void KestrumModel::detachDoors()
{
    for (KestrumBaseDevice* device : std::as_const(m_devices)) {
        if (auto* chamber = qobject_cast<KestrumDevice*>(device))
            chamber->setDoor(nullptr);
    }
}

void KestrumModel::pairDoors()
{
    // Only chambers that cast to KestrumDevice take a door; one without a matching door keeps the
    // door it had.
    for (KestrumBaseDevice* device : std::as_const(m_devices)) {
        auto* chamber = qobject_cast<KestrumDevice*>(device);
        const QString serialNumber = device->serialNumber();
        // The first door whose recorded serial number equals the chamber's wins.
        const auto door = std::find_if(m_doors.cbegin(), m_doors.cend(), [&](KestrumDoor* candidate) {
            return m_doorSerials.value(candidate) == serialNumber;
        });
        if (chamber && door != m_doors.cend())
            chamber->setDoor(*door);
    }
}

void KestrumModel::addStartleSensor(StartleSensor* sensor)
{
    if (!ApparatusThread::adopt(sensor)) {
        delete sensor;
        return;
    }
    connect(
        sensor, &CurlyDevice::onDisconnected, this, [this, sensor] { forgetStartleSensor(sensor); },
        Qt::QueuedConnection);
    connect(
        sensor, &CurlyDevice::gotSerialNumber, this,
        [this, sensor](const QString& serialNumber) { setStartleSerial(sensor, serialNumber); }, Qt::QueuedConnection);
    {
        std::lock_guard<std::mutex> lock(m_sensorMutex);
        // Added with an empty serial number, so forEachStartleSensorOf skips the sensor until
        // setStartleSerial fills it.
        m_startleSensors.append({sensor, QString()});
    }
    ApparatusThread::runAndWait([sensor] { sensor->openPort(); });
    emit startleFound();
    emit startledChanged();
}

void KestrumModel::forgetStartleSensor(StartleSensor* sensor)
{
    {
        std::lock_guard<std::mutex> lock(m_sensorMutex);
        // removeIf counts the removed entries; zero means the sensor was already forgotten, so it
        // is not dropped twice and no signal goes out.
        if (m_startleSensors.removeIf([sensor](const PairedSensor& paired) { return paired.sensor == sensor; }) == 0)
            return;
    }
    dropLater(sensor);
    emit startledChanged();
}

// The number pairs the sensor with its apparatus, so a new one changes what the panels see.
void KestrumModel::setStartleSerial(StartleSensor* sensor, const QString& serialNumber)
{
    {
        std::lock_guard<std::mutex> lock(m_sensorMutex);
        const auto paired = std::find_if(m_startleSensors.begin(), m_startleSensors.end(),
                                         [sensor](const PairedSensor& each) { return each.sensor == sensor; });
        // A sensor forgotten before its queued serial number arrives is not found and nothing
        // changes.
        if (paired == m_startleSensors.end())
            return;
        paired->serialNumber = serialNumber;
    }
    // Emitted after the lock is released: std::mutex is not recursive, so a slot calling the
    // sensor methods would otherwise block for good.
    emit startledChanged();
}

int KestrumModel::forEachStartleSensorOf(const QString& apparatusSerial,
                                         const std::function<void(StartleSensor*)>& operation) const
{
    std::lock_guard<std::mutex> lock(m_sensorMutex);
    int count = 0;
    for (const PairedSensor& paired : std::as_const(m_startleSensors)) {
        // An empty apparatus serial matches nothing. With sensors numbered "A12" and "" the query
        // "A12" runs on one and "" on none.
        if (apparatusSerial.isEmpty() || paired.serialNumber != apparatusSerial)
            continue;
        // The operation runs with the lock held, so it must not call the model's sensor methods.
        operation(paired.sensor);
        ++count;
    }
    return count;
}

bool KestrumModel::hasStartleSensorFor(const QString& apparatusSerial) const
{
    return forEachStartleSensorOf(apparatusSerial, [](StartleSensor*) {}) > 0;
}

void KestrumModel::calibrateStartleSensors(const QString& apparatusSerial)
{
    forEachStartleSensorOf(apparatusSerial, [](StartleSensor* sensor) { sensor->calibrate(); });
}

bool KestrumModel::openStartleRecords(const QString& apparatusSerial, const QString& path)
{
    bool recording = false;
    const int sensors = forEachStartleSensorOf(apparatusSerial, [&](StartleSensor* sensor) {
        sensor->calibrate();
        // The call comes before "|| recording", so every sensor opens its file even after an
        // earlier one succeeded; true when any of them opened.
        recording = sensor->openRecordFile(path) || recording;
    });
    // Only a missing sensor is reported; sensors that fail to open just make the result false.
    if (sensors == 0)
        GlobalConsole::writeItem(
            QStringLiteral("No startle sensor belongs to the apparatus %1: %2 is not recorded")
                .arg(apparatusSerial.toHtmlEscaped(), QDir::toNativeSeparators(path).toHtmlEscaped()),
            QStringLiteral("Error"));
    return recording;
}

void KestrumModel::closeStartleRecords(const QString& apparatusSerial)
{
    forEachStartleSensorOf(apparatusSerial, [](StartleSensor* sensor) { sensor->closeRecordFile(); });
}

void KestrumModel::registerDevice(BaseDevice* device)
{
    // Null and repeated registrations are ignored.
    if (!device || m_registered.contains(device))
        return;
    m_registered << device;
    connect(
        device, &BaseDevice::serialNumberFetched, this,
        [this, device] {
            // A serial number fetched after the device was disposed of is ignored.
            if (m_registered.contains(device))
                createMetaDevice(qobject_cast<KestrumBaseDevice*>(device));
        },
        Qt::QueuedConnection);
    connect(
        device, &BaseDevice::disconnected, this, [this, device] { onDeviceDisconnected(device); },
        Qt::QueuedConnection);
    // A device that already knows its number becomes an apparatus at once rather than waiting for
    // the signal.
    if (!device->serialNumber().isEmpty()) {
        qDebug() << "Already SN" << device->serialNumber();
        createMetaDevice(qobject_cast<KestrumBaseDevice*>(device));
    }
    // Started only after its signals are connected.
    device->start();
}

void KestrumModel::createMetaDevice(KestrumBaseDevice* device)
{
    if (!device || m_devices.contains(device))
        return;
    const QString serialNumber = device->serialNumber();
    // A second device with a known serial number is rejected: it stays registered and is disposed
    // of when it disconnects, but gets no panel and no kestrumAdded.
    if (std::any_of(m_devices.cbegin(), m_devices.cend(),
                    [&](const KestrumBaseDevice* known) { return known->serialNumber() == serialNumber; })) {
        qDebug() << "GOT SAME SN!" << serialNumber;
        return;
    }
    m_devices << device;
    if (ApparatusPanel* panel = panelFactory() ? panelFactory()(device) : nullptr) {
        giveCopy(panel);
        connect(panel, &ApparatusPanel::kestrumRenamed, this, &KestrumModel::kestrumRenamed);
        m_panels << panel;
    }
    emit kestrumAdded(serialNumber);
    // A new classic chamber may find its door already waiting.
    if (qobject_cast<KestrumDevice*>(device))
        pairDoors();
}

QString KestrumModel::typedOnPanel(const QString& serialNumber, const QString& field) const
{
    // An unknown serial number or field gives an empty string.
    return m_typedOnPanels.value(serialNumber).value(field);
}

void KestrumModel::keepTypedOnPanel(const QString& serialNumber, const QString& field, const QString& text)
{
    m_typedOnPanels[serialNumber].insert(field, text);
}

ApparatusPanel* KestrumModel::panelOf(const BaseDevice* device) const
{
    const auto panel = std::find_if(m_panels.cbegin(), m_panels.cend(),
                                    [device](const ApparatusPanel* each) { return each->device() == device; });
    return panel == m_panels.cend() ? nullptr : *panel;
}

void KestrumModel::releasePanel(ApparatusPanel* panel)
{
    // All the panel's connections to the model are cut first, so nothing the panel emits while
    // being released reaches the model.
    disconnect(panel, nullptr, this, nullptr);
    panel->releaseApparatus();
}

// Nothing may reach the device once it is disposed of: its run is stopped with the grid off and
// its detector stopped before that, and the device is deleted last.
void KestrumModel::onDeviceDisconnected(BaseDevice* device)
{
    // A device not registered, or already disposed of, is ignored, so a repeated disconnection is
    // handled once.
    if (!m_registered.contains(device))
        return;
    const QString serialNumber = device->serialNumber();
    const bool curly = qobject_cast<CurlyKestrum*>(device) != nullptr;
    qDebug() << "Kestrum disconnected" << serialNumber << (curly ? device->portName() : QStringLiteral("old"));
    ApparatusPanel* panel = panelOf(device);
    if (panel) {
        qDebug() << "Remove kestrum widget";
        // The run learns its apparatus is lost, then the panel leaves m_panels before its release,
        // so template changes no longer reach it.
        noteRunEnd(panel, BaseExperiment::RunEnd::ApparatusLost);
        m_panels.removeOne(panel);
        releasePanel(panel);
    }
    // Tells whether the device was an accepted apparatus; only those are announced as removed.
    const bool accepted = m_devices.removeOne(static_cast<KestrumBaseDevice*>(device));
    disposeOf(device);
    // The panel is deleted after the device is disposed of, and the device after that.
    if (panel)
        panel->deleteLater();
    if (accepted)
        emit kestrumRemoved(serialNumber);
    dropLater(device);
}

// What lives in the apparatus thread is let go there and deleted later there: its signals stop
// reaching the model first, so nothing of the model reaches it while it goes.
void KestrumModel::dropLater(QObject* object)
{
    // Blocks this thread until the apparatus thread has cut the object's connections to the model
    // and scheduled its deletion there.
    ApparatusThread::runAndWait([this, object] {
        disconnect(object, nullptr, this, nullptr);
        object->deleteLater();
    });
}

void KestrumModel::disposeOf(BaseDevice* device)
{
    // Removal from m_registered makes the checks in registerDevice's handlers and
    // onDeviceDisconnected ignore the device from here on; clearing the virtual pointer lets
    // switching on build a new one.
    m_registered.removeOne(device);
    if (auto* chamber = qobject_cast<KestrumBaseDevice*>(device))
        chamber->dispose();
    if (device == m_virtualDevice)
        m_virtualDevice = nullptr;
}

void KestrumModel::switchVirtualDevice(bool on)
{
    if (!on) {
        // Switching off only calls disconnectVirtual; the pointer is cleared when disposeOf
        // handles the device.
        if (m_virtualDevice)
            m_virtualDevice->disconnectVirtual();
        return;
    }
    // At most one virtual chamber exists at a time.
    if (m_virtualDevice)
        return;
    auto* device = new VirtualKestrumDevice();
    if (!ApparatusThread::adopt(device)) {
        delete device;
        return;
    }
    m_virtualDevice = device;
    registerDevice(device);
}

void KestrumModel::changeBaseFolder(const QString& folder)
{
    KestrumFolderSettings pointer(folderSettingsPath());
    // Autosave makes setBaseFolder write the pointer file when a pointer path is set.
    pointer.setAutoSave(true);
    pointer.reload();
    pointer.setBaseFolder(folder);
    if (folderSettingsPath().isEmpty())
        GlobalConsole::writeItem(
            QStringLiteral("The new data folder %1 cannot be remembered: there is no folder pointer file")
                .arg(folder.toHtmlEscaped()),
            QStringLiteral("Error"));
    // The settings are saved before the restart question.
    m_settings->save();
    const QString caption = QCoreApplication::translate("Generic", "New base folder");
    const QString question = QCoreApplication::translate(
        "Generic", "Для смены папки необходим перезапуск программы.\nВыполнить перезапуск сейчас?");
    // Declining leaves the pointer rewritten and every run going on.
    if (!ConfirmDialog::Ask(question, {{QStringLiteral("caption"), caption}}))
        return;
    // A run under way ends as a stop ends it: grid off, record and video finished.
    stopEveryRun();
    AppHelper::restart();
    // The close is queued, so it runs after this slot returns; the QPointer is null once the
    // window is gone.
    if (m_mainWindow)
        QMetaObject::invokeMethod(m_mainWindow, &QWidget::close, Qt::QueuedConnection);
}

void KestrumModel::stopEveryRun()
{
    // Stops each panel's run without noting a cause.
    for (ApparatusPanel* panel : std::as_const(m_panels))
        panel->startExperiment(false);
}

void KestrumModel::updateDetectionParameters()
{
    KestrumDetectorThread::applyDetectionSettings(*m_settings);
}

void KestrumModel::closeAllDevices()
{
    // Only accepted apparatuses are shut down; panels and m_registered stay as they are.
    for (KestrumBaseDevice* device : std::exchange(m_devices, {}))
        device->shutdown();
}

bool KestrumModel::anyRunGoingOn() const
{
    return std::any_of(m_panels.cbegin(), m_panels.cend(), [](const ApparatusPanel* panel) {
        return panel->experiment() && isRunning(panel->experiment());
    });
}

void KestrumModel::disconnectAll()
{
    if (m_overseer)
        m_overseer->stop();
    // Each run is noted as ended by the service dialog before its panel is released and deleted.
    for (ApparatusPanel* panel : std::exchange(m_panels, {})) {
        noteRunEnd(panel, BaseExperiment::RunEnd::ServiceDialog);
        releasePanel(panel);
        panel->deleteLater();
    }
    m_devices.clear();
    // Iterates a copy, because disposeOf removes each device from m_registered.
    for (BaseDevice* device : QList<BaseDevice*>(m_registered)) {
        disposeOf(device);
        dropLater(device);
    }
    dropBoards();
}

// Door units and startle sensors close their ports in their own thread and are deleted there.
void KestrumModel::dropBoards()
{
    QList<CurlyDevice*> boards;
    // Both lists are emptied first, the sensors under the lock; each board's port is then closed
    // in the apparatus thread before it is dropped.
    for (KestrumDoor* door : std::exchange(m_doors, {}))
        boards << door;
    {
        std::lock_guard<std::mutex> lock(m_sensorMutex);
        for (const PairedSensor& paired : std::exchange(m_startleSensors, {}))
            boards << paired.sensor;
    }
    m_doorSerials.clear();
    for (CurlyDevice* board : std::as_const(boards)) {
        ApparatusThread::runAndWait([board] { board->closePort(); });
        dropLater(board);
    }
}
