#pragma once
// Pieces every hand-written DirectShow filter needs, whatever it renders: task-memory
// strings, media-type copies, a list enumerator for pins and media types, and the
// bitmap header inside a video media type.
#include <windows.h>
#include <dshow.h>

#include <atomic>
#include <vector>

#include "base/Handles.h"

namespace lv::video {

// A copy of text in task memory, as IPin::QueryId hands it out; null when out of memory.
WCHAR* CoTaskString(const WCHAR* text);

// Frees what an AM_MEDIA_TYPE points to (format block, pUnk) and empties it.
void FreeMediaTypeContents(AM_MEDIA_TYPE& type);
// target becomes a deep copy of source; target's old contents are not freed.
HRESULT CopyMediaType(AM_MEDIA_TYPE& target, const AM_MEDIA_TYPE& source);

// The BITMAPINFOHEADER of a VideoInfo or VideoInfo2 type; null for any other format.
const BITMAPINFOHEADER* BitmapHeaderOf(const AM_MEDIA_TYPE* type);

// A new hold on p, for a pointer that was handed in.
template <typename I>
ComPtr<I> HoldReference(I* p) {
    if (p) p->AddRef();
    return ComPtr<I>::Attach(p);
}

// One enumerator shape for pins and media types: a fixed list, copied on the way out
// (an AddRef for pins).
template <typename Interface, typename Item, const IID& Iid>
class ListEnumerator final : public Interface {
public:
    using Copier = Item (*)(Item);
    ListEnumerator(std::vector<Item> items, Copier copy, size_t position = 0)
        : items_(std::move(items)), copy_(copy), position_(position) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (riid == IID_IUnknown || riid == Iid) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
    STDMETHODIMP_(ULONG) Release() override {
        ULONG left = --references_;
        if (!left) delete this;
        return left;
    }
    STDMETHODIMP Next(ULONG count, Item* out, ULONG* fetched) override {
        if (!out) return E_POINTER;
        ULONG n = 0;
        while (n < count && position_ < items_.size()) out[n++] = copy_(items_[position_++]);
        if (fetched) *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    STDMETHODIMP Skip(ULONG count) override {
        position_ += count;
        if (position_ > items_.size()) {
            position_ = items_.size();
            return S_FALSE;
        }
        return S_OK;
    }
    STDMETHODIMP Reset() override {
        position_ = 0;
        return S_OK;
    }
    STDMETHODIMP Clone(Interface** out) override {
        if (!out) return E_POINTER;
        for (Item item : items_) copy_(item);  // the clone holds its own references
        *out = new ListEnumerator(items_, copy_, position_);
        return S_OK;
    }

private:
    ~ListEnumerator() = default;
    std::atomic<ULONG> references_{1};
    std::vector<Item> items_;
    Copier copy_;
    size_t position_;
};

IPin* AddRefPin(IPin* pin);
using PinEnumerator = ListEnumerator<IEnumPins, IPin*, IID_IEnumPins>;
using TypeEnumerator = ListEnumerator<IEnumMediaTypes, AM_MEDIA_TYPE*, IID_IEnumMediaTypes>;

}  // namespace lv::video
