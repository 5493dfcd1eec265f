// Objects that store themselves in an archive, and their run-time classes.
//
// A class that an archive can create by name declares and registers itself like this:
//
//     // Widget.h
//     class CWidget : public CObject {
//         DECLARE_SERIAL(CWidget)
//     public:
//         CWidget();                              // public default constructor: used to create it
//         void Serialize(CArchive& ar) override;  // base part first, then its own fields
//     };
//
//     // Widget.cpp
//     IMPLEMENT_SERIAL(CWidget, CObject)
//
// IMPLEMENT_SERIAL gives the class its run-time class (name "CWidget", schema 0, base
// CObject) and enters it in the registry before main runs. The run-time class is constant
// data and the registry a list linked from a constant-initialised head, so registration
// does not depend on the order in which files are initialised. An abstract base that is
// never created by name uses DECLARE_DYNAMIC / IMPLEMENT_DYNAMIC instead.
//
// The classes live in a static library: an object file that nothing refers to is left out
// of the program, and its class with it. A class that is only ever created from an archive
// must therefore be named somewhere (RUNTIME_CLASS in the code that reads it will do).
#pragma once

#include "platform/Types.h"

#include <memory>
#include <string_view>

class CArchive;
class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    WORD m_wSchema;
    std::unique_ptr<CObject> (*m_pfnCreateObject)(); // nullptr for abstract classes
    const CRuntimeClass* m_pBaseClass;               // nullptr for CObject

    // A new default-constructed instance; nullptr when the class cannot be created by name.
    std::unique_ptr<CObject> CreateObject() const;
    bool IsDerivedFrom(const CRuntimeClass* base) const;

    // The registered class of that name (exact spelling), or nullptr.
    static const CRuntimeClass* FromName(std::string_view name);
};

// Links a run-time class into the registry; IMPLEMENT_SERIAL defines one per class.
class CClassRegistration {
  public:
    explicit CClassRegistration(const CRuntimeClass& cls) noexcept;
    CClassRegistration(const CClassRegistration&) = delete;
    CClassRegistration& operator=(const CClassRegistration&) = delete;

  private:
    friend struct CRuntimeClass;
    const CRuntimeClass& m_class;
    const CClassRegistration* m_pNext;
};

class CObject {
  public:
    static const CRuntimeClass classCObject;
    static const CRuntimeClass* GetThisClass() { return &classCObject; }

    virtual ~CObject() = default;
    virtual const CRuntimeClass* GetRuntimeClass() const;
    // Stores or loads the object's fields; the base does nothing.
    virtual void Serialize(CArchive& ar);

    bool IsKindOf(const CRuntimeClass* cls) const;

  protected:
    CObject() = default;
    CObject(const CObject&) = default;
    CObject& operator=(const CObject&) = default;
};

// clang-format off
#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)
// The same for a type parameter: T::GetThisClass().

#define DECLARE_DYNAMIC(class_name)                                                    \
public:                                                                                \
    static const CRuntimeClass class##class_name;                                      \
    static const CRuntimeClass* GetThisClass() { return &class##class_name; }          \
    const CRuntimeClass* GetRuntimeClass() const override { return &class##class_name; }

#define DECLARE_SERIAL(class_name)                                                     \
    DECLARE_DYNAMIC(class_name)                                                        \
    static std::unique_ptr<CObject> CreateObject();

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                 \
    constinit const CRuntimeClass class_name::class##class_name{                       \
        #class_name, 0, nullptr, RUNTIME_CLASS(base_class_name)};

#define IMPLEMENT_SERIAL(class_name, base_class_name)                                  \
    std::unique_ptr<CObject> class_name::CreateObject()                                \
    {                                                                                  \
        return std::make_unique<class_name>();                                         \
    }                                                                                  \
    constinit const CRuntimeClass class_name::class##class_name{                       \
        #class_name, 0, &class_name::CreateObject, RUNTIME_CLASS(base_class_name)};    \
    static const CClassRegistration s_classRegistration_##class_name(                  \
        class_name::class##class_name);
// clang-format on
