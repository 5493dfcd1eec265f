#include "platform/Object.h"

namespace {

// Head of the registered classes. Constant-initialised, so registrations made while other
// files are initialised always find it ready; the nodes are the registrations themselves.
constinit const CClassRegistration* g_firstRegistration = nullptr;

} // namespace

constinit const CRuntimeClass CObject::classCObject{"CObject", 0, nullptr, nullptr};

CClassRegistration::CClassRegistration(const CRuntimeClass& cls) noexcept
    : m_class(cls), m_pNext(g_firstRegistration)
{
    g_firstRegistration = this;
}

std::unique_ptr<CObject> CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    for (const CRuntimeClass* cls = this; cls; cls = cls->m_pBaseClass)
        if (cls == base)
            return true;
    return false;
}

const CRuntimeClass* CRuntimeClass::FromName(std::string_view name)
{
    for (const CClassRegistration* r = g_firstRegistration; r; r = r->m_pNext)
        if (name == r->m_class.m_lpszClassName)
            return &r->m_class;
    return nullptr;
}

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

void CObject::Serialize(CArchive&) {}

bool CObject::IsKindOf(const CRuntimeClass* cls) const
{
    return GetRuntimeClass()->IsDerivedFrom(cls);
}
