/*
 * Keeps settings as the Qt properties of a subclass and reads or writes them as XML or JSON at a
 * file path. A MetaDescriptor is built on first use and serves every by-name access, load and
 * save. Defaults given at run time are kept in a map and laid over the descriptions each time they
 * are rebuilt. A property change emits propertyChanged and, with autosave on, rewrites the file,
 * except during a reload. Static helpers write several settings objects into one XML document.
 */
#include "ZTSettings.h"

#include "FileUtilities.h"
#include "GlobalConsole.h"
#include "MetaDescription.h"
#include "MetaDescriptor.h"
#include "PropertyCapabilities.h"
#include "SettingsFileHelper.h"
#include "SettingsValueHelper.h"

#include <QDateTime>
#include <QFileInfo>
#include <QIODevice>
#include <QXmlStreamWriter>

ZTSettings::ZTSettings(const QString& filepath, bool autoSave, QObject* parent, ZTSettingsFormat format)
    : AbstractSettings(parent)
{
    // Setting the path here creates its directory at construction.
    setFilepath(filepath);
    this->autoSave = autoSave;
    this->format = format;
}

ZTSettings::~ZTSettings()
{
    // The descriptor has no QObject parent, so it is deleted here.
    delete descriptor;
}

void ZTSettings::setFilepath(const QString& path)
{
    // Creating the directory now lets a later save find it; the signal is emitted even when the
    // path is unchanged.
    if (!path.isEmpty())
        FileUtilities::createIfNotExists(QFileInfo(path).absolutePath());
    filepath = path;
    emit filePathChanged();
}

QString ZTSettings::getFilepath() const
{
    return filepath;
}

bool ZTSettings::getAutoSave() const
{
    return autoSave;
}

void ZTSettings::setAutoSave(bool on)
{
    autoSave = on;
}

ZTSettings::ZTSettingsFormat ZTSettings::getFormat() const
{
    return format;
}

void ZTSettings::setFormat(ZTSettingsFormat newFormat)
{
    format = newFormat;
}

// ---- descriptor and values by name ----

AbstractMetaDescriptor* ZTSettings::metaDescriptor()
{
    // The descriptor is built lazily, on the first call of any accessor, because it reads the
    // properties of the finished object.
    if (!descriptor)
        updateMetaDescriptor();
    return descriptor;
}

void ZTSettings::updateMetaDescriptor()
{
    if (!descriptor)
        descriptor = new MetaDescriptor();
    // Re-parsing replaces the descriptions with ones built from declared defaults, so the runtime
    // defaults must be laid over them again.
    descriptor->set(this);
    applyRuntimeDefaults();
}

void ZTSettings::changedDefault(const QString& name, const QVariant& value)
{
    // Kept even while no descriptor exists; updateMetaDescriptor applies them when it is built.
    runtimeDefaults.insert(name, value);
    if (descriptor)
        applyRuntimeDefaults();
}

// The descriptions read the declared defaults, so those given since are laid over them.
void ZTSettings::applyRuntimeDefaults()
{
    for (auto it = runtimeDefaults.cbegin(); it != runtimeDefaults.cend(); ++it) {
        AbstractMetaDescription* description = descriptor->propertyByName(it.key());
        if (!description)
            continue;
        // Stored as text in the property's type, and hasDefault is set, so a property with no
        // declared default gains one. Names that match no property stay in the map but are
        // skipped.
        description->defaultText = SettingsValueHelper::toText(it.value(), SettingsValueHelper::typeOf(description));
        description->hasDefault = true;
    }
}

QString ZTSettings::getClassName()
{
    return metaDescriptor()->getClassName();
}

QVariant ZTSettings::getValue(const QString& name, const QVariant& defaultValue)
{
    // Unknown names return the given default value.
    AbstractMetaDescription* description = metaDescriptor()->propertyByName(name);
    return description ? description->getValue() : defaultValue;
}

QString ZTSettings::getTextValue(const QString& name)
{
    AbstractMetaDescription* description = metaDescriptor()->propertyByName(name);
    if (!description)
        return QString();
    // The value is turned to text by the property's type, the same conversion used for runtime
    // defaults.
    return SettingsValueHelper::toText(description->getValue(), SettingsValueHelper::typeOf(description));
}

bool ZTSettings::containsProperty(const QString& name)
{
    return metaDescriptor()->propertyByName(name) != nullptr;
}

bool ZTSettings::setValue(const QString& name, const QVariant& value)
{
    return metaDescriptor()->setValue(name, value);
}

bool ZTSettings::setTextValue(const QString& name, const QString& text)
{
    return metaDescriptor()->setTextValue(name, text);
}

QStringList ZTSettings::getPropertiesNames()
{
    QStringList names;
    for (AbstractMetaDescription* description : metaDescriptor()->properties)
        names.append(description->name);
    return names;
}

MetaDescription* ZTSettings::getPropertyByName(const QString& name)
{
    // Unlike the other lookups, this one ignores case, and it gives nullptr when the description
    // is not a MetaDescription.
    for (AbstractMetaDescription* description : metaDescriptor()->properties)
        if (description->name.compare(name, Qt::CaseInsensitive) == 0)
            return qobject_cast<MetaDescription*>(description);
    return nullptr;
}

QVariantMap ZTSettings::getQVariantMap()
{
    return metaDescriptor()->getQVariantMap();
}

// ---- loading and saving ----

bool ZTSettings::reload()
{
    // An empty path fails; a missing file is a success that leaves the values as they are but
    // still emits reloaded.
    if (filepath.isEmpty())
        return false;
    bool fine = true;
    if (QFileInfo::exists(filepath)) {
        // The flag makes changedProperty skip autosave while the file's values are applied, so
        // loading never writes the file back.
        reloading = true;
        fine = readFile();
        reloading = false;
    }
    emit reloaded();
    return fine;
}

bool ZTSettings::readFile()
{
    AbstractMetaDescriptor* reader = metaDescriptor();
    if (format == JSON)
        reader->loadFromJsonFile(filepath);
    else
        reader->load(filepath);
    // Success is judged by lastLoadError being empty, not by the load call's result.
    const QString problem = reader->lastLoadError();
    if (problem.isEmpty())
        return true;
    keepDamagedFileAside(problem);
    return false;
}

void ZTSettings::keepDamagedFileAside(const QString& problem)
{
    // A copy is attempted only when keepDamagedCopy is set; an empty result means the copy failed.
    const QString copy = keepDamagedCopy ? SettingsFileHelper::keepAside(filepath) : QString();
    const QString kept = !keepDamagedCopy ? QStringLiteral("it was left as it is")
                         : copy.isEmpty() ? QStringLiteral("it could not be copied aside")
                                          : QStringLiteral("it was kept as \"%1\"").arg(copy.toHtmlEscaped());
    // The path and the problem are HTML-escaped before going into the console item.
    GlobalConsole::writeItem(QStringLiteral("Settings file \"%1\" could not be read (%2); %3. %4 keeps its values.")
                                 .arg(filepath.toHtmlEscaped(), problem.toHtmlEscaped(), kept, getClassName()),
                             QStringLiteral("Error"), QDateTime::currentDateTime());
}

bool ZTSettings::save()
{
    // saved is emitted only here, after a successful write; saveAs alone emits nothing.
    if (filepath.isEmpty() || !saveAs(filepath))
        return false;
    emit saved();
    return true;
}

bool ZTSettings::saveAs(const QString& path)
{
    return writeFile(path, true);
}

bool ZTSettings::writeFile(const QString& path, bool durable)
{
    if (path.isEmpty())
        return false;
    AbstractMetaDescriptor* writer = metaDescriptor();
    // JSON is written compact, XML as UTF-8 bytes.
    const QByteArray bytes =
        format == JSON ? writer->saveToJsonByteArray(QJsonDocument::Compact) : writer->saveAsXmlString().toUtf8();
    // On failure saveProblem holds the reason, which changedProperty passes on through
    // autoSaveFailed.
    return SettingsFileHelper::commit(path, bytes, durable, &saveProblem);
}

void ZTSettings::loadDefaults()
{
    metaDescriptor()->defaults();
    // reloaded lets listeners refresh after the defaults are restored.
    emit reloaded();
}

bool ZTSettings::loadFromXMLString(const QString& text)
{
    const bool loaded = metaDescriptor()->loadFromXmlString(text);
    // reloaded is emitted even when loading failed; the loadFromJson overloads emit nothing.
    emit reloaded();
    return loaded;
}

bool ZTSettings::loadFromJson(const QByteArray& bytes)
{
    return metaDescriptor()->loadFromJson(bytes);
}

bool ZTSettings::loadFromJson(const QJsonDocument& document)
{
    return metaDescriptor()->loadFromJson(document);
}

bool ZTSettings::loadFromJson(const QJsonObject& object)
{
    return metaDescriptor()->loadFromJson(object);
}

bool ZTSettings::loadFromJson(const QString& text)
{
    return metaDescriptor()->loadFromJson(text);
}

bool ZTSettings::loadFromQVariantMap(const QVariantMap& map)
{
    return metaDescriptor()->loadFromQVariantMap(map);
}

QString ZTSettings::saveToString()
{
    return metaDescriptor()->saveAsXmlString();
}

QJsonObject ZTSettings::saveToJson()
{
    return metaDescriptor()->saveToJson();
}

QString ZTSettings::saveToJsonString(QJsonDocument::JsonFormat jsonFormat)
{
    return metaDescriptor()->saveToJsonString(jsonFormat);
}

QString ZTSettings::saveToJsonByteArray()
{
    return QString::fromUtf8(metaDescriptor()->saveToJsonByteArray(QJsonDocument::Compact));
}

void ZTSettings::changedProperty(const QString& name)
{
    // Listeners are told of every change, including those applied during a reload.
    emit propertyChanged(name);
    // Result records change on the per-frame path: the save after a change takes the path of an
    // explicit save, failures named alike, but does not wait for the disk; explicit saves do.
    if (!autoSave || reloading || filepath.isEmpty())
        return;
    // durable is false here, unlike the explicit save through saveAs.
    if (writeFile(filepath, false))
        emit saved();
    else
        emit autoSaveFailed(saveProblem);
}

// ---- helpers ----

bool ZTSettings::toogleItemInStringList(QStringList& list, QString item, bool add)
{
    // Returns whether the list changed: adding an item already present, or removing one absent,
    // gives false. Removal takes only the first copy.
    item = item.trimmed();
    if (item.isEmpty())
        return false;
    if (add) {
        if (list.contains(item))
            return false;
        list.append(item);
        return true;
    }
    return list.removeOne(item);
}

QString ZTSettings::writeComponentsToString(const QList<ZTSettings*>& list)
{
    QString text;
    QXmlStreamWriter writer(&text);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    // All components share this one root element.
    writer.writeStartElement(QStringLiteral("Component"));
    for (ZTSettings* settings : list)
        settings->metaDescriptor()->saveXmlContent(writer);
    // writeEndDocument also closes the open Component element.
    writer.writeEndDocument();
    return text;
}

void ZTSettings::writeComponentsToFile(QIODevice* device, const QList<ZTSettings*>& list)
{
    // Nothing is written if the device is null or cannot be opened for writing in text mode.
    if (!device || !device->open(QIODevice::WriteOnly | QIODevice::Text))
        return;
    device->write(writeComponentsToString(list).toUtf8());
    device->close();
}

bool ZTSettings::saveListFromString(const QList<ZTSettings*>& list, const QString& path)
{
    // The text is the same document writeComponentsToString builds, committed to the path through
    // SettingsFileHelper.
    return SettingsFileHelper::commit(path, writeComponentsToString(list).toUtf8());
}

// ---- capability reports ----

QJsonObject ZTSettings::getPropertyCapabilities(AbstractMetaDescription* description)
{
    return PropertyCapabilities::json(description);
}

QString ZTSettings::getPropertyCapabilitiesString(AbstractMetaDescription* description)
{
    return PropertyCapabilities::bracketedText(description);
}

QJsonArray ZTSettings::getAllCapabilitiesJson(bool all)
{
    QJsonArray capabilities;
    for (AbstractMetaDescription* description : metaDescriptor()->properties)
        if (all || (description->visible && description->editable))
            capabilities.append(getPropertyCapabilities(description));
    return capabilities;
}

QMap<QString, QString> ZTSettings::getPropertyCapabilities(const QString& name)
{
    for (AbstractMetaDescription* description : metaDescriptor()->properties)
        if (description->name == name)
            return {{description->name, getPropertyCapabilitiesString(description)}};
    return {};
}

QList<QMap<QString, QString>> ZTSettings::getAllCapabilities()
{
    QList<QMap<QString, QString>> capabilities;
    for (AbstractMetaDescription* description : metaDescriptor()->properties)
        capabilities.append({{description->name, getPropertyCapabilitiesString(description)}});
    return capabilities;
}
