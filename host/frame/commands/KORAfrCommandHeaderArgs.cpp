/*
 * Keeps a command's header arguments as a list of named values and walks through them. Set holds
 * one entry for each name, and an iterator works on its own copy of the list, taken when it is
 * made. Both classes own their Impl and delete it in the destructor.
 */
#include <LUMPublishCommon/platform/KORAfrCommandHeaderArg.h>
#include <LUMPublishCommon/platform/KORAfrCommandHeaderArgs.h>
#include <LUMPublishCommon/platform/KORAfrCommandHeaderArgsIterator.h>

#include <algorithm>
#include <cstddef>
#include <vector>

struct KORAfrCommandHeaderArgs::Impl {
  std::vector<KORAfrCommandHeaderArg> args;
};

KORAfrCommandHeaderArgs::KORAfrCommandHeaderArgs() : _Impl(new Impl) {}
KORAfrCommandHeaderArgs::~KORAfrCommandHeaderArgs() { delete _Impl; }

HRESULT KORAfrCommandHeaderArgs::Set(const KORString& name, const KORBaseUnknown_var& value, int) {
  if (name.IsEmpty()) return E_INVALIDARG;
  auto& args = _Impl->args;
  auto it = std::find_if(args.begin(), args.end(), [&](const KORAfrCommandHeaderArg& a) { return a.GetID() == name; });
  // A known name keeps its place in the order and only gets the new value: setting A, B, then A
  // again leaves A, B.
  if (it != args.end())
    *it = KORAfrCommandHeaderArg(name, value);
  else
    args.emplace_back(name, value);
  return S_OK;
}

void KORAfrCommandHeaderArgs::RemoveAll() { _Impl->args.clear(); }
int KORAfrCommandHeaderArgs::Size() const { return static_cast<int>(_Impl->args.size()); }

KORAfrCommandHeaderArgsIterator* KORAfrCommandHeaderArgs::CreateIterator() const {
  return new KORAfrCommandHeaderArgsIterator(*this);
}

struct KORAfrCommandHeaderArgsIterator::Impl {
  // A copy, so Set or RemoveAll on the arguments during a walk changes neither its length nor its
  // order.
  std::vector<KORAfrCommandHeaderArg> snapshot;
  std::size_t next = 0;
};

KORAfrCommandHeaderArgsIterator::KORAfrCommandHeaderArgsIterator(const KORAfrCommandHeaderArgs& args)
    : _Impl(new Impl{args._Impl->args}) {}

KORAfrCommandHeaderArgsIterator::~KORAfrCommandHeaderArgsIterator() { delete _Impl; }

HRESULT KORAfrCommandHeaderArgsIterator::First(KORAfrCommandHeaderArg& arg) {
  _Impl->next = 0;
  return Next(arg);
}

HRESULT KORAfrCommandHeaderArgsIterator::Next(KORAfrCommandHeaderArg& arg) {
  // At the end `arg` is left as it was and `next` does not move, so further calls fail too until
  // First rewinds. An empty list fails at First.
  if (_Impl->next >= _Impl->snapshot.size()) return E_FAIL;
  arg = _Impl->snapshot[_Impl->next++];
  return S_OK;
}
