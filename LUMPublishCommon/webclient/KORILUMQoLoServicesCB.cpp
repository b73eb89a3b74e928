#include "KORILUMQoLoServicesCB.h"

// {7AD7898B-B6D3-4A41-9FCE-E7F6F25BF93D}
const IID IID_KORILUMQoLoServicesCB = {0x7AD7898B, 0xB6D3, 0x4A41, {0x9F, 0xCE, 0xE7, 0xF6, 0xF2, 0x5B, 0xF9, 0x3D}};

KORILUMQoLoServicesCB::KORILUMQoLoServicesCB() = default;
KORILUMQoLoServicesCB::KORILUMQoLoServicesCB(const KORILUMQoLoServicesCB& other) : KORBaseUnknown(other) {}
KORILUMQoLoServicesCB& KORILUMQoLoServicesCB::operator=(const KORILUMQoLoServicesCB& other) {
  KORBaseUnknown::operator=(other);
  return *this;
}
KORILUMQoLoServicesCB::~KORILUMQoLoServicesCB() = default;

HRESULT KORILUMQoLoServicesCB::QueryInterface(const IID& iid, void** out) {
  return KORQueryAs<KORILUMQoLoServicesCB, KORBaseUnknown>(this, iid, out);
}

const IID& KORILUMQoLoServicesCB::ClassId() { return IID_KORILUMQoLoServicesCB; }
const char* KORILUMQoLoServicesCB::ClassName() { return "KORILUMQoLoServicesCB"; }
KORMetaClass* KORILUMQoLoServicesCB::MetaObject() { return nullptr; }
