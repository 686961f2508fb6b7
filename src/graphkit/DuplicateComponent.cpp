/*
 * Builds an empty object of the same class through the meta-object, then fills it recursively with
 * properties and children.
 */
#include "graphkit/DuplicateComponent.h"

#include "utils/Exceptions.h"

#include <QMetaProperty>
#include <QVariant>

namespace {

std::unique_ptr<QObject> newOfClass(const QMetaObject &Meta)
{
    // A constructor taking the parent is asked first, then one without.
    QObject *made = Meta.newInstance(Q_ARG(QObject *, nullptr));
    // newInstance gives null when no invokable constructor matches, so this falls through to the
    // next form and finally to the exception.
    if (!made)
        made = Meta.newInstance();
    if (!made)
        throw Exception(QStringLiteral("Class %1 not found").arg(QString::fromLatin1(Meta.className())));
    return std::unique_ptr<QObject>(made);
}

void copyInto(const QObject &From, QObject &To)
{
    const QMetaObject *meta = From.metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        // Read-only properties cannot be written, and those marked as not stored are left at what
        // the constructor gave them.
        if (!p.isWritable() || !p.isStored())
            continue;
        p.write(&To, p.read(&From));
    }
    for (const QByteArray &name : From.dynamicPropertyNames())
        To.setProperty(name.constData(), From.property(name.constData()));
    for (QObject *child : From.children()) {
        std::unique_ptr<QObject> copy = newOfClass(*child->metaObject());
        copyInto(*child, *copy);
        // Ownership passes to the parent only after the whole subtree is copied; if a deeper class
        // cannot be made, the unique_ptr frees this partial copy.
        copy.release()->setParent(&To);
    }
}

} // namespace

std::unique_ptr<QObject> DuplicateComponent(const QObject &Component)
{
    std::unique_ptr<QObject> copy = newOfClass(*Component.metaObject());
    copyInto(Component, *copy);
    copy->setParent(nullptr);
    return copy;
}
