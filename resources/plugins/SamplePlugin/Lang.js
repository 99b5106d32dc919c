{
  "Sample Plugin": { "CN": "示例插件", "English": "Sample Plugin" },
  "Say hello": { "CN": "问好", "English": "Say hello" },
  "Wait": { "CN": "等待", "English": "Wait" }
}
