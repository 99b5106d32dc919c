{
  "PluginName": "Sample Plugin",
  "FuncItems": [
    { "FuncName": "Say hello", "cmd": "hello" },
    { "FuncName": "Wait", "cmd": "wait" }
  ]
}
