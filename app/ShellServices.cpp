/*
 * Owns the concrete services and registers plain pointers to them with the modules below.
 * Construction builds all parts before the first pointer goes out. Destruction takes the pointers
 * back in its body, before the member that owns the parts is freed, so no registered pointer
 * outlives its object.
 */
#include "app/ShellServices.h"

#include "app/AppDialogService.h"
#include "app/AppFoundationServices.h"
#include "app/AppLayoutServices.h"
#include "app/ProgramResources.h"
#include "app/QtDesktopServices.h"
#include "dialogs/NewWizard.h"
#include "dialogs/QtModalServices.h"
#include "dialogs/SelectExistsLayoutDialog.h"
#include "foundation/ScreenServices.h"
#include "layout/LayoutClipboard.h"

struct ShellServices::Parts {
  AppFoundationServices foundation;
  QtModalServices modal;
  QtDesktopServices desktop;
  AppLayoutServices layout;
  AppDialogService dialogs;
  ProgramResources resources{ProgramResources::DefaultFolder()};
};

ShellServices::ShellServices() : m_parts(std::make_unique<Parts>()) {
  SetFoundationServices(&m_parts->foundation);
  SetModalServices(&m_parts->modal);
  SetDesktopServices(&m_parts->desktop);
  SetLayoutServices(&m_parts->layout);
  SetDialogService(&m_parts->dialogs);
  InstallExistsLayoutPage();
  SetResourceProvider(&m_parts->resources);
  // One object serves as both resource and cursor provider, so both registrations must be cleared
  // before it goes.
  SetCursorProvider(&m_parts->resources);
  // The system's own: nothing installed stands for them.
  SetLayoutClipboard(nullptr);
  SetScreenServices(nullptr);
}

ShellServices::~ShellServices() {
  SetCursorProvider(nullptr);
  SetResourceProvider(nullptr);
  // Undoes InstallExistsLayoutPage, which has no object in Parts.
  CNewWizard::SetExistsLayoutPageFactory(nullptr);
  SetDialogService(nullptr);
  SetLayoutServices(nullptr);
  SetDesktopServices(nullptr);
  SetModalServices(nullptr);
  SetFoundationServices(nullptr);
}
