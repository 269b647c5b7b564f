// Objects that a storage carries beside its values, and that write and read their own XML.
#pragma once

#include "CQelString.h"

class CQelXMLFile;

class IQelXMLObject {
public:
    // Appends the object's whole element.
    virtual void WriteXML(CQelString& output, uint32_t indent) const = 0;
    virtual void Release() = 0;

protected:
    ~IQelXMLObject() = default;
};

class IQelXMLObjectFactory {
public:
    // `children` holds what stood between the element's tags. May answer null.
    virtual IQelXMLObject* CreateObject(CQelXMLFile& children) = 0;

protected:
    ~IQelXMLObjectFactory() = default;
};
