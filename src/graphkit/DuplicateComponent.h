#pragma once
// A deep copy of a component. Our components are QObjects: the copy is
// made through Qt's meta-object, the way streaming a component out and
// reading it back would: a new object of the same class (its class must
// have a Q_INVOKABLE constructor taking no arguments or a parent), every
// stored, writable property copied (dynamic properties too), and the
// children copied the same way under the copy. The copy has no owner; the
// caller takes it.

#include <QObject>

#include <memory>

// Raises Exception "Class %s not found" when the class cannot be made
// through its meta-object (nothing is leaked).
std::unique_ptr<QObject> DuplicateComponent(const QObject &Component);
