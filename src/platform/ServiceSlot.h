// The slot behind every service a lower layer calls in a higher one: a headless default,
// the installed service (never owned), the accessor and the installer. Each seam keeps its
// slot in its own source file and answers its accessor and installer through it, so the
// seam's interface stays where its callers look for it.
//
//   CServiceSlot<IAnchorDialog, CNoAnchorDialog> g_dialog;   // Get() is never null
//   CServiceSlot<IDragDrop> g_dragDrop;                      // Get() is null until installed
//
// A seam defines its slot with the accessor and installer its header declares in one line;
// a seam that reads its slot itself names the slot and defines only the installer:
//
//   IMPLEMENT_SERVICE(AnchorDialog, InstallAnchorDialog, IAnchorDialog, CNoAnchorDialog)
//   IMPLEMENT_SERVICE(DragDrop, InstallDragDrop, IDragDrop)
//   CServiceSlot<IMessages> g_messages;  ...  IMPLEMENT_SERVICE_INSTALLER(g_messages, InstallMessages)
//
// Tests install a fake for a scope with CScopedService, which puts the default back.
#pragma once

#include <type_traits>

// A slot with a default: Get() answers the installed service, else the default.
template <class Service, class Default = void> class CServiceSlot {
    static_assert(std::is_base_of_v<std::remove_const_t<Service>, std::remove_const_t<Default>>);

  public:
    using ServiceType = Service;
    Service& Get() { return m_installed ? *m_installed : m_default; }
    // Not owned; nullptr puts back the default.
    void Install(Service* service) { m_installed = service; }

  private:
    std::remove_const_t<Default> m_default;
    Service* m_installed = nullptr;
};

// A slot without a default: Get() is null until a service is installed.
template <class Service> class CServiceSlot<Service, void> {
  public:
    using ServiceType = Service;
    Service* Get() const { return m_installed; }
    // Not owned; nullptr empties the slot.
    void Install(Service* service) { m_installed = service; }

  private:
    Service* m_installed = nullptr;
};

// Installs a service through a seam's installer for its lifetime, then installs nullptr,
// which puts back the seam's default.
template <class Service> class CScopedService {
  public:
    CScopedService(void (*install)(Service*), std::type_identity_t<Service>& service) : m_install(install)
    {
        m_install(&service);
    }
    ~CScopedService() { m_install(nullptr); }
    CScopedService(const CScopedService&) = delete;
    CScopedService& operator=(const CScopedService&) = delete;

  private:
    void (*m_install)(Service*);
};

// The accessor answers the slot's service; the installer installs one (nullptr puts back
// the default, or empties a slot without one). IMPLEMENT_SERVICE also makes the slot,
// from the service and its default (none for a slot that starts empty), named after the
// accessor. The slot is constinit: it is set up before any code runs, so that a global
// initialiser in another file may install into it at start-up.
#define IMPLEMENT_SERVICE(accessor, installer, ...)                                                          \
    namespace {                                                                                              \
    constinit CServiceSlot<__VA_ARGS__> accessor##Slot;                                                      \
    }                                                                                                        \
    decltype(accessor##Slot.Get()) accessor()                                                                \
    {                                                                                                        \
        return accessor##Slot.Get();                                                                         \
    }                                                                                                        \
    IMPLEMENT_SERVICE_INSTALLER(accessor##Slot, installer)

#define IMPLEMENT_SERVICE_INSTALLER(slot, installer)                                                         \
    void installer(decltype(slot)::ServiceType* service)                                                     \
    {                                                                                                        \
        slot.Install(service);                                                                               \
    }
