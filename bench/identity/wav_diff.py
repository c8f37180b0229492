# Compares two 16-bit PCM WAV files frame by frame: prints "same", or how many frames differ, where the
# differing frames lie and the largest difference, then exits 1. Used to show which mixes a change moved.
#   python3 wav_diff.py A.wav B.wav
import array
import sys


def pcm(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path}: not a WAV file")
    at, channels, samples = 12, 0, None
    while at + 8 <= len(data):
        tag, size = data[at:at + 4], int.from_bytes(data[at + 4:at + 8], "little")
        body = data[at + 8:at + 8 + size]
        if tag == b"fmt ":
            if int.from_bytes(body[0:2], "little") != 1 or int.from_bytes(body[14:16], "little") != 16:
                sys.exit(f"{path}: not 16-bit PCM")
            channels = int.from_bytes(body[2:4], "little")
        elif tag == b"data":
            samples = array.array("h")
            samples.frombytes(body[: len(body) // 2 * 2])
        at += 8 + size + (size & 1)
    if not channels or samples is None:
        sys.exit(f"{path}: no format or no data chunk")
    return channels, samples


def main():
    (ca, a), (cb, b) = pcm(sys.argv[1]), pcm(sys.argv[2])
    if ca != cb:
        print(f"channels differ: {ca} and {cb}")
        return 1
    frames_a, frames_b = len(a) // ca, len(b) // cb
    common = min(len(a), len(b))
    differing, first, last, largest = 0, None, None, 0
    block = 4096 * ca
    for start in range(0, common, block):
        end = min(start + block, common)
        if a[start:end] == b[start:end]:
            continue
        for i in range(start, end, ca):
            d = max(abs(a[i + c] - b[i + c]) for c in range(ca))
            if d:
                frame = i // ca
                differing += 1
                first = frame if first is None else first
                last = frame
                largest = max(largest, d)
    if differing == 0 and frames_a == frames_b:
        print("same")
        return 0
    text = f"{differing} frames differ"
    if differing:
        text += f" (frames {first}..{last}, largest difference {largest} LSB)"
    if frames_a != frames_b:
        text += f"; lengths {frames_a} and {frames_b} frames"
    print(text)
    return 1


sys.exit(main())
