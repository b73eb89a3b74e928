/*
 * Adds a parent dialog and a style to a command and answers type questions by class name:
 * IsAKindOf("KORDialog") is true here, while null or another name is passed on to KORCommand.
 */
#include <LUMPublishCommon/platform/KORDialog.h>

#include <cstring>

KORDialog::KORDialog(KORDialog* parent, const KORString& name, KORDlgStyle style)
    : KORCommand(parent, name), _Parent(parent), _Style(style) {}

KORDialog::~KORDialog() = default;

KORDialog* KORDialog::GetParentDialog() const { return _Parent; }
KORDlgStyle KORDialog::GetStyle() const { return _Style; }

const char* KORDialog::IsA() const { return ClassName(); }
bool KORDialog::IsAKindOf(const char* className) const {
  return (className && std::strcmp(className, ClassName()) == 0) || KORCommand::IsAKindOf(className);
}
const char* KORDialog::ClassName() { return "KORDialog"; }
