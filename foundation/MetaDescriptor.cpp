/*
 * Builds a description for each writable property of a QObject and keeps the object to work out
 * the root element name of its files. set forwards to parse, which rebuilds the lists.
 * getClassName and acceptsRootName then read that object's meta-object.
 */
#include "MetaDescriptor.h"

#include "MetaDescription.h"

namespace {
const char* const rootElementInfo = "XmlRootElement";
} // namespace

MetaDescriptor::MetaDescriptor(QObject* parent)
    : AbstractMetaDescriptor(parent)
{
}

void MetaDescriptor::set(QObject* described)
{
    parse(described);
}

QString MetaDescriptor::getClassName()
{
    if (!object)
        return QString();
    const QMetaObject* meta = object->metaObject();
    const int declared = meta->indexOfClassInfo(rootElementInfo);
    // indexOfClassInfo also searches base classes, so a subclass inherits a base's declared root
    // name.
    return QString::fromLatin1(declared >= 0 ? meta->classInfo(declared).value() : meta->className());
}

bool MetaDescriptor::acceptsRootName(const QString& name)
{
    if (!object)
        return AbstractMetaDescriptor::acceptsRootName(name);
    if (name == getClassName())
        return true;
    // A file whose root is the declared name or the name of any class in the chain, up to QObject,
    // is accepted.
    for (const QMetaObject* meta = object->metaObject(); meta; meta = meta->superClass())
        if (name == QLatin1String(meta->className()))
            return true;
    return false;
}

void MetaDescriptor::parse(QObject* described)
{
    // Clearing first keeps repeated calls from adding each property twice.
    clear();
    object = described;
    const QMetaObject* meta = described->metaObject();
    for (int index = 0; index < meta->propertyCount(); ++index) {
        const QMetaProperty property = meta->property(index);
        // propertyCount includes inherited properties; index 0 is QObject's objectName, skipped
        // here whatever its case.
        if (qstricmp(property.name(), "objectName") == 0 || !property.isWritable())
            continue;
        // Each description is parented to this descriptor and is deleted with it.
        auto* description = new MetaDescription(this);
        description->set(index, described);
        properties.append(description);
        propertiesByName.insert(description->name, description);
    }
}

QMetaProperty* MetaDescriptor::getItem() const
{
    return item;
}

void MetaDescriptor::setItem(QMetaProperty* newItem)
{
    item = newItem;
    emit itemChanged(item);
}
