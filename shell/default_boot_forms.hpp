#pragma once

namespace Brem {

// Scene templates (JSON) of the boot forms a project gets when its project
// file names none.
extern const char* const kDefaultLoadingFormTemplate;
extern const char* const kDefaultDialogFormTemplate;
extern const char* const kDefaultFadeFormTemplate;

}  // namespace Brem
