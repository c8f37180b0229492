# Prints the user record (Base64 of its JSON, as the preference store keeps it) with every sound of
# every theme unlocked, for recording full-band mixes.
import base64
import json

record = {"IsNoAd": False, "StartTimeString": "1/1/2026 12:00:00 AM", "IsVibrationOn": True, "IsMusicOn": True,
          "IsSoundOn": True, "UnlockedThumbSoundList": [{"Theme": t, "UnlockedSound": list(range(1, 100))} for t in range(1, 7)]}
print(base64.b64encode(json.dumps(record, separators=(",", ":")).encode()).decode())
