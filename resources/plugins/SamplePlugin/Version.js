{
  "PluginID": "PSAMPLE0PLUGIN01",
  "PluginName": "Sample Plugin",
  "Summary": "A plugin of our own for tests and the plugin pages.",
  "Version": "1.0.0.1"
}
