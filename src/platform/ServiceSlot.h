// The slot behind every service a lower layer calls in a higher one: a headless default,
// the installed service (never owned), the accessor and the installer. Each seam keeps its
// slot in its own source file and answers its accessor and installer through it, so the
// seam's interface stays where its callers look for it.
//
//   CServiceSlot<IAnchorDialog, CNoAnchorDialog> g_dialog;   // Get() is never null
//   CServiceSlot<IDragDrop> g_dragDrop;                      // Get() is null until installed
//
// Tests install a fake for a scope with CScopedService, which puts the default back.
#pragma once

#include <type_traits>

// A slot with a default: Get() answers the installed service, else the default.
template <class Service, class Default = void> class CServiceSlot {
    static_assert(std::is_base_of_v<std::remove_const_t<Service>, std::remove_const_t<Default>>);

  public:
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
