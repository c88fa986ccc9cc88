#include "app/ShellServices.h"

#include "app/AppDialogService.h"
#include "app/AppFoundationServices.h"
#include "app/AppLayoutServices.h"
#include "app/QtDesktopServices.h"
#include "dialogs/ArtworkResources.h"
#include "dialogs/NewWizard.h"
#include "dialogs/SelectExistsLayoutDialog.h"
#include "dialogs/QtModalServices.h"

struct ShellServices::Parts {
  AppFoundationServices foundation;
  QtModalServices modal;
  QtDesktopServices desktop;
  AppLayoutServices layout;
  AppDialogService dialogs;
  ArtworkResourceProvider artwork{ArtworkResourceProvider::DefaultFolder()};
};

ShellServices::ShellServices() : m_parts(std::make_unique<Parts>()) {
  SetFoundationServices(&m_parts->foundation);
  SetModalServices(&m_parts->modal);
  SetDesktopServices(&m_parts->desktop);
  SetLayoutServices(&m_parts->layout);
  SetDialogService(&m_parts->dialogs);
  SetResourceProvider(&m_parts->artwork);
  SetCursorProvider(&m_parts->artwork);
  InstallExistsLayoutPage();
}

ShellServices::~ShellServices() {
  CNewWizard::SetExistsLayoutPageFactory(nullptr);
  SetCursorProvider(nullptr);
  SetResourceProvider(nullptr);
  SetDialogService(nullptr);
  SetLayoutServices(nullptr);
  SetDesktopServices(nullptr);
  SetModalServices(nullptr);
  SetFoundationServices(nullptr);
}
